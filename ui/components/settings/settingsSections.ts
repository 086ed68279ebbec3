// The sections of the settings, in the order of their navigation.
import type { ComponentType } from "react";
import {
  Funnel,
  Info,
  Keyboard,
  Mail,
  Palette,
  PenLine,
  SlidersVertical,
  type LucideIcon,
} from "lucide-react";

import { AboutSettings } from "./AboutSettings";
import { AccountsSettings } from "./AccountsSettings";
import { AppearanceSettings } from "./AppearanceSettings";
import { GeneralSettings } from "./GeneralSettings";
import { KeyboardSettings } from "./KeyboardSettings";
import { RulesSettings } from "./RulesSettings";
import { SignatureSettings } from "./SignatureSettings";

export type SettingsSectionId =
  "accounts" | "signature" | "appearance" | "general" | "rules" | "keyboard" | "about";

export interface SettingsSection {
  id: SettingsSectionId;
  label: string;
  icon: LucideIcon;
  content: ComponentType;
}

export const settingsSections: SettingsSection[] = [
  { id: "accounts", label: "Accounts", icon: Mail, content: AccountsSettings },
  { id: "signature", label: "Signature", icon: PenLine, content: SignatureSettings },
  { id: "appearance", label: "Appearance", icon: Palette, content: AppearanceSettings },
  { id: "general", label: "General", icon: SlidersVertical, content: GeneralSettings },
  { id: "rules", label: "Rules", icon: Funnel, content: RulesSettings },
  { id: "keyboard", label: "Keyboard", icon: Keyboard, content: KeyboardSettings },
  { id: "about", label: "About", icon: Info, content: AboutSettings },
];

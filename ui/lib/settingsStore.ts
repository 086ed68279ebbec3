// Stand-in for the settings store while the local store is built: the defaults, no persistence.
import { create } from "zustand";

import { applyTheme, type ThemeName } from "./theme";

export type ReadingPane = "right" | "bottom" | "off";

interface SettingsState {
  theme: ThemeName;
  readingPane: ReadingPane;
  sidebarCollapsed: boolean;
  messageListWidth: number;
  syncIntervalMs: number;
  taskbarBadgeEnabled: boolean;
  launchAtLogin: boolean;
  closeToTray: boolean;
  selectedThreadId: number | null;
  settingsOpen: boolean;
  openSettings: () => void;
  closeSettings: () => void;
  setMessageListWidth: (width: number) => void;
}

export const useSettingsStore = create<SettingsState>((set) => ({
  theme: "dark",
  readingPane: "right",
  sidebarCollapsed: false,
  messageListWidth: 460,
  syncIntervalMs: 30000,
  taskbarBadgeEnabled: true,
  launchAtLogin: false,
  closeToTray: true,
  selectedThreadId: null,
  settingsOpen: false,
  openSettings: () => set({ settingsOpen: true }),
  closeSettings: () => set({ settingsOpen: false }),
  setMessageListWidth: (width) => set({ messageListWidth: Math.min(720, Math.max(320, width)) }),
}));

export async function getSettings(_keys: string[]): Promise<Record<string, string | null>> {
  throw new Error("the local store is not available");
}

export async function setSetting(_key: string, _value: string): Promise<void> {
  throw new Error("the local store is not available");
}

export async function loadSettings(): Promise<void> {
  applyTheme(useSettingsStore.getState().theme);
}

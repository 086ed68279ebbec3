import { settingsStore } from "../../lib/settingsStore";
import type { Theme } from "../../lib/settingsParse";
import { SegmentedControl } from "../widgets/SegmentedControl";
import { SettingsRow } from "../widgets/SettingsRow";
import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

const THEMES = [
  { value: "system", label: "System" },
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
  { value: "black", label: "Black" },
];

const READING_PANES = [
  { value: "right", label: "Right" },
  { value: "off", label: "Off" },
];

export function AppearanceSettings() {
  const theme = settingsStore((s) => s.theme);
  const readingPane = settingsStore((s) => s.readingPane);
  const setTheme = settingsStore((s) => s.setTheme);
  const setReadingPane = settingsStore((s) => s.setReadingPane);
  return (
    <>
      <SettingsSectionHeader title="Appearance" description="How Ostrel looks on your machine." />
      <SettingsRow label="Theme" hint="Follow the system, or pin a specific mode.">
        <SegmentedControl
          value={theme}
          options={THEMES}
          onChange={(value) => setTheme(value as Theme)}
        />
      </SettingsRow>
      <SettingsRow
        label="Reading pane"
        hint="Show the message reader next to the inbox list, or open messages full-width."
      >
        {/* A stored "bottom" has no button of its own and shows as Off. */}
        <SegmentedControl
          value={readingPane === "right" ? "right" : "off"}
          options={READING_PANES}
          onChange={(value) => setReadingPane(value === "right" ? "right" : "off")}
        />
      </SettingsRow>
    </>
  );
}

import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

export function RulesSettings() {
  return (
    <SettingsSectionHeader
      title="Rules"
      description="Run automatic actions on incoming mail. Rules apply to messages newly arrived since the last sync."
    />
  );
}

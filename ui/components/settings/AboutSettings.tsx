import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

// The About section of the settings mounts here.
export function AboutSettings() {
  return <SettingsSectionHeader title="About" />;
}

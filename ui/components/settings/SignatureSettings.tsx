import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

// The Signature section of the settings mounts here.
export function SignatureSettings() {
  return <SettingsSectionHeader title="Signature" />;
}

// The Accounts section of the settings mounts here.
export function AccountsSettings() {
  return null;
}

// The settings mount here, in place of the mail panes.
export function SettingsShell() {
  return <section className="pane-settings" aria-label="Settings" />;
}

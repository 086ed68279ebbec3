// The sidebar mounts here.
export function Sidebar() {
  return <nav className="pane-sidebar" aria-label="Mailboxes" />;
}

// The conversation list pane mounts here.
export function MessageList() {
  return <section className="pane-list" aria-label="Conversations" />;
}

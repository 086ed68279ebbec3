import { Inbox } from "lucide-react";

export function EmptyReadingPane() {
  return (
    <section className="pane-reader reader-empty" aria-label="Reading pane">
      <div className="reader-empty-column">
        <div className="reader-empty-disc">
          <Inbox size={20} className="reader-muted" aria-hidden />
        </div>
        <h2 className="reader-empty-title">Nothing selected</h2>
        <p className="reader-empty-text">Pick a conversation from the list to read it here.</p>
      </div>
    </section>
  );
}

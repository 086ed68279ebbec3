import { AppLogo } from "../shell/AppLogo";

// The reading pane mounts here.
export function ReadingPane() {
  return (
    <section className="pane-reader" aria-label="Reading pane">
      <div className="pane-reader-empty">
        <AppLogo />
      </div>
    </section>
  );
}

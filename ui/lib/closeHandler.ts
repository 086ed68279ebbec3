// The system's close request never destroys the window: it hides it (close to tray) or quits.
import type { CloseRequestedEvent } from "./shellWindow";

export interface CloseDeps {
  closeToTray: () => boolean;
  onCloseRequested: (handler: (event: CloseRequestedEvent) => void) => Promise<() => void>;
  hide: () => Promise<unknown>;
  quit: () => Promise<unknown>;
}

export async function attachCloseHandler(deps: CloseDeps): Promise<void> {
  try {
    await deps.onCloseRequested((event) => {
      event.preventDefault();
      if (deps.closeToTray()) deps.hide().catch(() => {});
      else deps.quit().catch(() => {});
    });
  } catch (error) {
    console.error("onCloseRequested failed:", error);
  }
}

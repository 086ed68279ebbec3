// Events the core sends to the page. The core learns that the page listens, so it delivers them.
import { invoke, listen } from "./ipc";

export interface ImapUpdate {
  accountId: number;
  folder: string;
}

export const IMAP_UPDATE_EVENT = "imap-update";

// Returns at once; a failed registration with the core is written to the console.
export function onImapUpdate(handler: (update: ImapUpdate) => void): () => void {
  const event = IMAP_UPDATE_EVENT;
  const off = listen(event, (e) => handler(e.payload as ImapUpdate));
  const registered = invoke<number>("plugin:event|listen", { event }).catch((error: unknown) => {
    console.warn(`listening for ${event} failed:`, error);
    return null;
  });
  return () => {
    off();
    void registered.then((eventId) => {
      if (eventId !== null) invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
    });
  };
}

// Whether the compose window is open, and how, with what it was opened for. The compose window
// fills in the rest.
import { create } from "zustand";

import type { Thread } from "./threading";

// What the compose window was opened for: a new message, or a reply or forward quoting the
// conversation's cached body (null where it was never fetched).
export type ComposeRequest =
  | { mode: "new"; signatureHtml: string | null }
  | {
      mode: "reply" | "forward";
      thread: Thread;
      html: string | null;
      text: string | null;
      signatureHtml: string | null;
    }
  | {
      mode: "replyAll";
      thread: Thread;
      html: string | null;
      text: string | null;
      ownAddress: string;
      signatureHtml: string | null;
    };

interface ComposeState {
  // The compose window itself is not built yet: until it is, nothing opens, so no empty dock can
  // take the reading pane's place with no way to close it.
  available: boolean;
  open: boolean;
  minimized: boolean;
  poppedOut: boolean;
  request: ComposeRequest | null;
  openCompose(signatureHtml: string | null): void;
  openReply(
    thread: Thread,
    html: string | null,
    text: string | null,
    signatureHtml: string | null,
  ): void;
  openReplyAll(
    thread: Thread,
    html: string | null,
    text: string | null,
    ownAddress: string,
    signatureHtml: string | null,
  ): void;
  openForward(
    thread: Thread,
    html: string | null,
    text: string | null,
    signatureHtml: string | null,
  ): void;
}

export const useComposeStore = create<ComposeState>()((set, get) => {
  const show = (request: ComposeRequest) => {
    if (get().available) set({ open: true, minimized: false, request });
  };
  return {
    available: false,
    open: false,
    minimized: false,
    poppedOut: false,
    request: null,
    openCompose: (signatureHtml) => show({ mode: "new", signatureHtml }),
    openReply: (thread, html, text, signatureHtml) =>
      show({ mode: "reply", thread, html, text, signatureHtml }),
    openReplyAll: (thread, html, text, ownAddress, signatureHtml) =>
      show({ mode: "replyAll", thread, html, text, ownAddress, signatureHtml }),
    openForward: (thread, html, text, signatureHtml) =>
      show({ mode: "forward", thread, html, text, signatureHtml }),
  };
});

// Open and not minimized; popped out counts as active.
export function isComposeActive(): boolean {
  const { open, minimized } = useComposeStore.getState();
  return open && !minimized;
}

// The compose window docks over the reading pane's column.
export function isComposeDocked(
  s: Pick<ComposeState, "open" | "minimized" | "poppedOut">,
): boolean {
  return s.open && !s.minimized && !s.poppedOut;
}

// Whether the compose window is open, and how. The compose window fills in the rest.
import { create } from "zustand";

interface ComposeState {
  open: boolean;
  minimized: boolean;
  poppedOut: boolean;
}

export const useComposeStore = create<ComposeState>(() => ({
  open: false,
  minimized: false,
  poppedOut: false,
}));

// Open and not minimized; popped out counts as active.
export function isComposeActive(): boolean {
  const { open, minimized } = useComposeStore.getState();
  return open && !minimized;
}

// The compose window docks over the reading pane's column.
export function isComposeDocked(s: ComposeState): boolean {
  return s.open && !s.minimized && !s.poppedOut;
}

// The window's keyboard shortcuts, installed while the root component is mounted.
import { useEffect } from "react";

import { api } from "./api";

// Ctrl+Q or Meta+Q, without Shift or Alt, either case, anywhere.
export function isQuitChord(
  e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">,
) {
  return (e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === "q";
}

export function handleShortcut(e: KeyboardEvent): void {
  if (isQuitChord(e)) {
    e.preventDefault();
    api.appQuit().catch(() => {});
  }
}

export function useGlobalShortcuts(): void {
  useEffect(() => {
    window.addEventListener("keydown", handleShortcut);
    return () => window.removeEventListener("keydown", handleShortcut);
  }, []);
}

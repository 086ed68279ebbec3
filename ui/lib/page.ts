// The page facts the mailbox loops and notifications look at, with no document when there is
// none (tests in Node, a worker).

export function isPageVisible(): boolean {
  return typeof document === "undefined" || document.visibilityState === "visible";
}

// In the user's view: not hidden and holding the input focus.
export function isWindowInView(): boolean {
  if (typeof document === "undefined") return false;
  return document.visibilityState !== "hidden" && document.hasFocus();
}

export function onVisible(handler: () => void): () => void {
  if (typeof document === "undefined") return () => {};
  const listener = () => {
    if (document.visibilityState === "visible") handler();
  };
  document.addEventListener("visibilitychange", listener);
  return () => document.removeEventListener("visibilitychange", listener);
}

export function onOnline(handler: () => void): () => void {
  if (typeof window === "undefined") return () => {};
  window.addEventListener("online", handler);
  return () => window.removeEventListener("online", handler);
}

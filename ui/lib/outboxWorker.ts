// The worker of queued and scheduled sends; answers the function that stops it.
export function startOutboxWorker(): () => void {
  return () => {};
}

// The mailbox's background loops install here while the root component is mounted: mark read on
// selection, the "imap-update" listener, the IDLE follower, the active-folder poll, the inbox
// unread refresher and the snooze checker, each restarting on its own trigger.
export function useMailboxLoops(): void {}

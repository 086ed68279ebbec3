// Keeps the taskbar's unread badge at the total unread of all inboxes.
import type { StoreLike } from "./storeLike";

export interface BadgeFolder {
  specialUse?: string | null;
  name: string;
  path: string;
  unreadCount?: number | null;
}

export const SPAM_PATTERN = /\b(spam|junk)\b/i;

const countsTowardBadge = (f: BadgeFolder) =>
  f.specialUse === "inbox" && !SPAM_PATTERN.test(f.name) && !SPAM_PATTERN.test(f.path);

export function inboxUnreadTotal(folders: readonly BadgeFolder[]): number {
  return folders.filter(countsTowardBadge).reduce((sum, f) => sum + (f.unreadCount ?? 0), 0);
}

export interface BadgeDeps {
  accounts: StoreLike<{ folders: readonly BadgeFolder[] }>;
  settings: StoreLike<{ taskbarBadgeEnabled: boolean }>;
  setBadge: (count: number) => Promise<unknown>;
}

// A failed publication is not retried: the count is recorded before the call. Each call starts
// once the one before has answered, so the badge ends at the last total published.
export function publishUnreadBadge({ accounts, settings, setBadge }: BadgeDeps): void {
  let lastPublished = -1;
  let previousCall: Promise<void> = Promise.resolve();
  const publish = (n: number) => {
    if (n === lastPublished) return;
    lastPublished = n;
    console.log("[badge] publish total=", n);
    previousCall = previousCall.then(() =>
      setBadge(n).then(
        () => console.log("[badge] ok", n),
        (error: unknown) => console.warn("[badge] failed", n, error),
      ),
    );
  };
  const evaluate = () =>
    publish(
      settings.getState().taskbarBadgeEnabled ? inboxUnreadTotal(accounts.getState().folders) : 0,
    );
  evaluate();
  accounts.subscribe(evaluate);
  settings.subscribe(evaluate);
}

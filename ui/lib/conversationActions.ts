// The mail store's actions that change mail. Each is optimistic: the list and the unread counts
// change at once, the cache follows without being waited for, and a refusal by the server rolls
// the change back with an error toast naming the action.
import { api, type ImapConfig } from "./api";
import { imapConfigForAccount, specialUsePath, useAccountsStore } from "./accountsStore";
import { errorText, runWithConcurrency } from "./concurrency";
import { deleteCachedMessage, setMessageFlagColumns, type FlagColumnChanges } from "./data";
import { IMPORTANT_KEYWORD, LEGACY_IMPORTANT_KEYWORD } from "./keywords";
import { logger } from "./logger";
import { useMailStore } from "./mailStore";
import { settingsStore } from "./settingsStore";
import { byNewest, type Thread } from "./threading";
import { toast } from "./toast";

const BULK_WORKERS = 3;

const SEEN = "\\Seen";
const FLAGGED = "\\Flagged";

export interface ThreadLocation {
  config: ImapConfig;
  path: string;
}

export async function threadLocation(thread: Thread): Promise<ThreadLocation> {
  const config = await imapConfigForAccount(thread.accountId);
  const folder = useAccountsStore.getState().folders.find((f) => f.id === thread.folderId);
  if (!folder) throw new Error(`folder ${thread.folderId} not found`);
  return { config, path: folder.path };
}

export function runBulkWorkers<T>(items: readonly T[], task: (item: T) => Promise<unknown>) {
  return runWithConcurrency(items, BULK_WORKERS, task, (error) =>
    console.warn("bulk worker failed:", error),
  );
}

export function restoreThreads(threads: readonly Thread[]): void {
  useMailStore.setState((s) => {
    const present = new Set(s.threads.map((t) => t.id));
    const missing = threads.filter((t) => !present.has(t.id));
    if (missing.length === 0) return s;
    return { threads: [...s.threads, ...missing].sort(byNewest) };
  });
}

export function restoreThread(thread: Thread): void {
  restoreThreads([thread]);
}

export function lastPathSegment(path: string): string {
  return (
    path
      .split(/[/.]/)
      .filter((piece) => piece !== "")
      .pop() ?? path
  );
}

export const findThread = (id: number) => useMailStore.getState().threads.find((t) => t.id === id);
export const members = (t: Thread) => (t.memberUids.length > 0 ? t.memberUids : [t.id]);
const hasRealRow = (t: Thread) => t.folderId > 0;

function patchThreads(ids: readonly number[], patch: Partial<Thread>): void {
  const wanted = new Set(ids);
  useMailStore.setState((s) => ({
    threads: s.threads.map((t) => (wanted.has(t.id) ? { ...t, ...patch } : t)),
  }));
}

export function removeThreads(ids: readonly number[]): void {
  const gone = new Set(ids);
  useMailStore.setState((s) => ({ threads: s.threads.filter((t) => !gone.has(t.id)) }));
}

const adjustUnread = (folderId: number, delta: number) =>
  useAccountsStore.getState().adjustFolderUnread(folderId, delta);

// Lowers (sign -1) or raises (+1) each folder's count by its number of unread conversations.
function adjustUnreadOf(threads: readonly Thread[], sign: 1 | -1): void {
  const perFolder = new Map<number, number>();
  for (const t of threads) {
    if (t.hasUnread) perFolder.set(t.folderId, (perFolder.get(t.folderId) ?? 0) + 1);
  }
  for (const [folderId, n] of perFolder) adjustUnread(folderId, sign * n);
}

function cacheColumns(t: Thread, uids: readonly number[], changes: FlagColumnChanges): void {
  if (!hasRealRow(t)) return;
  for (const uid of uids) setMessageFlagColumns(t.folderId, uid, changes).catch(() => {});
}

// Member by member, newest first; the first failing move ends it, earlier ones stay moved.
async function moveConversation(t: Thread, location: ThreadLocation, destFolder: string) {
  for (const uid of members(t)) {
    await api.imapMoveUid(location.config, location.path, destFolder, uid);
    if (hasRealRow(t)) deleteCachedMessage(t.folderId, uid).catch(() => {});
  }
}

export interface MarkReadOptions {
  force?: boolean;
}

// Never fails to its caller; a refusal is logged and rolled back without a toast.
export async function markRead(id: number, options: MarkReadOptions = {}): Promise<void> {
  const t = findThread(id);
  if (!t || !t.hasUnread) return;
  const force = options.force === true;
  if (!force && settingsStore.getState().dontMarkReadOnOpen) return;
  logger.info(`markRead: id=${id} folderId=${t.folderId} force=${force}`);
  patchThreads([id], { hasUnread: false });
  adjustUnread(t.folderId, -1);
  cacheColumns(t, members(t), { isUnread: false });
  try {
    const { config, path } = await threadLocation(t);
    await api.imapSetFlagsBulk(config, path, members(t), [SEEN], "add");
  } catch (error) {
    logger.error(`markRead failed on server (id=${id}):`, error);
    adjustUnread(t.folderId, 1);
    patchThreads([id], { hasUnread: true });
    cacheColumns(t, members(t), { isUnread: true });
  }
}

interface ToggleSpec {
  field: "isPinned" | "isImportant";
  column: keyof FlagColumnChanges;
  flags: (on: boolean) => string[];
  console: string;
  toast: string;
}

async function toggleOnNewest(id: number, spec: ToggleSpec): Promise<void> {
  const t = findThread(id);
  if (!t) return;
  const on = !t[spec.field];
  const apply = (value: boolean) => {
    patchThreads([id], { [spec.field]: value });
    cacheColumns(t, [t.id], { [spec.column]: value });
  };
  apply(on);
  try {
    const { config, path } = await threadLocation(t);
    await api.imapSetFlags(config, path, t.id, spec.flags(on), on ? "add" : "remove");
  } catch (error) {
    apply(!on);
    console.warn(spec.console, error);
    toast.error(`${spec.toast}: ${errorText(error)}`);
    throw error;
  }
}

export function toggleStar(id: number): Promise<void> {
  return toggleOnNewest(id, {
    field: "isPinned",
    column: "isStarred",
    flags: () => [FLAGGED],
    console: "toggleStar failed:",
    toast: "Star failed",
  });
}

export function toggleImportance(id: number): Promise<void> {
  return toggleOnNewest(id, {
    field: "isImportant",
    column: "isImportant",
    flags: (on) => (on ? [IMPORTANT_KEYWORD] : [IMPORTANT_KEYWORD, LEGACY_IMPORTANT_KEYWORD]),
    console: "toggleImportance failed:",
    toast: "Importance failed",
  });
}

interface MoveSpec {
  // The destination, or null to stop before anything changes.
  destination: (t: Thread) => string | null;
  keywords?: { add: string; remove: string };
  success: string | ((dest: string) => string);
  failure: string;
  console: string;
}

async function moveThread(id: number, spec: MoveSpec): Promise<void> {
  const t = findThread(id);
  if (!t) return;
  const dest = spec.destination(t);
  if (dest === null) return;
  removeThreads([id]);
  if (t.hasUnread) adjustUnread(t.folderId, -1);
  try {
    const location = await threadLocation(t);
    if (spec.keywords) {
      const { config, path } = location;
      await api.imapSetFlagsBulk(config, path, members(t), [spec.keywords.add], "add");
      await api
        .imapSetFlagsBulk(config, path, members(t), [spec.keywords.remove], "remove")
        .catch(() => {});
    }
    await moveConversation(t, location, dest);
    toast.success(typeof spec.success === "string" ? spec.success : spec.success(dest));
  } catch (error) {
    restoreThread(t);
    if (t.hasUnread) adjustUnread(t.folderId, 1);
    console.warn(spec.console, error);
    toast.error(`${spec.failure}: ${errorText(error)}`);
    throw error;
  }
}

const folderPathOf = (t: Thread) =>
  useAccountsStore.getState().folders.find((f) => f.id === t.folderId)?.path;

const archiveOf = (t: Thread) => specialUsePath(t.accountId, "archive") ?? "Archive";
const trashOf = (t: Thread) => specialUsePath(t.accountId, "trash") ?? "Trash";

export function moveToFolder(id: number, destPath: string): Promise<void> {
  return moveThread(id, {
    destination: (t) => (folderPathOf(t) === destPath ? null : destPath),
    success: (dest) => `Moved to ${lastPathSegment(dest)}`,
    failure: "Move failed",
    console: "moveToFolder failed:",
  });
}

export function archiveThread(id: number): Promise<void> {
  return moveThread(id, {
    destination: archiveOf,
    success: "Archived",
    failure: "Archive failed",
    console: "archiveThread failed:",
  });
}

export function trashThread(id: number): Promise<void> {
  return moveThread(id, {
    destination: trashOf,
    success: "Moved to Trash",
    failure: "Trash failed",
    console: "trashThread failed:",
  });
}

export function markAsSpam(id: number): Promise<void> {
  return moveThread(id, {
    destination: (t) => {
      const spam = specialUsePath(t.accountId, "spam");
      if (spam === null) toast.error("No Spam folder found for this account");
      return spam;
    },
    keywords: { add: "$Junk", remove: "$NotJunk" },
    success: "Moved to Spam",
    failure: "Mark as spam failed",
    console: "markAsSpam failed:",
  });
}

export function markAsNotSpam(id: number): Promise<void> {
  return moveThread(id, {
    destination: (t) => specialUsePath(t.accountId, "inbox") ?? "INBOX",
    keywords: { add: "$NotJunk", remove: "$Junk" },
    success: "Moved to Inbox",
    failure: "Mark as not spam failed",
    console: "markAsNotSpam failed:",
  });
}

const threadsOf = (ids: readonly number[]) => {
  const wanted = new Set(ids);
  return useMailStore.getState().threads.filter((t) => wanted.has(t.id));
};

// Runs the task on each conversation (three at a time) and answers the ones that failed.
async function eachThread(
  threads: readonly Thread[],
  consoleText: string,
  task: (t: Thread) => Promise<void>,
): Promise<Thread[]> {
  const failed: Thread[] = [];
  await runBulkWorkers(threads, async (t) => {
    try {
      await task(t);
    } catch (error) {
      failed.push(t);
      console.warn(consoleText, error);
    }
  });
  return failed;
}

interface BulkMoveSpec {
  destination: (t: Thread) => string;
  console: string;
  failure: string;
  success: (n: number) => string;
}

async function moveMany(ids: readonly number[], spec: BulkMoveSpec): Promise<void> {
  const taken = threadsOf(ids);
  if (taken.length === 0) return;
  const n = taken.length;
  removeThreads(taken.map((t) => t.id));
  adjustUnreadOf(taken, -1);
  const failed = await eachThread(taken, spec.console, async (t) =>
    moveConversation(t, await threadLocation(t), spec.destination(t)),
  );
  if (failed.length > 0) {
    restoreThreads(failed);
    adjustUnreadOf(failed, 1);
    toast.error(`${spec.failure} for ${failed.length} of ${n}`);
  } else {
    toast.success(spec.success(n));
  }
}

export function archiveMany(ids: readonly number[]): Promise<void> {
  return moveMany(ids, {
    destination: archiveOf,
    console: "archiveMany: thread failed:",
    failure: "Archive failed",
    success: (n) => (n === 1 ? "Archived" : `Archived ${n} conversations`),
  });
}

export function trashMany(ids: readonly number[]): Promise<void> {
  return moveMany(ids, {
    destination: trashOf,
    console: "trashMany: thread failed:",
    failure: "Trash failed",
    success: (n) => (n === 1 ? "Moved to Trash" : `Moved ${n} conversations to Trash`),
  });
}

// The setting that keeps opened mail unread does not apply to a selection.
export async function markManyRead(ids: readonly number[]): Promise<void> {
  const taken = threadsOf(ids).filter((t) => t.hasUnread);
  if (taken.length === 0) return;
  const n = taken.length;
  patchThreads(ids, { hasUnread: false });
  adjustUnreadOf(taken, -1);
  const failed = await eachThread(taken, "markManyRead: thread failed:", async (t) => {
    const { config, path } = await threadLocation(t);
    await api.imapSetFlagsBulk(config, path, members(t), [SEEN], "add");
    cacheColumns(t, members(t), { isUnread: false });
  });
  if (failed.length > 0) {
    patchThreads(
      failed.map((t) => t.id),
      { hasUnread: true },
    );
    adjustUnreadOf(failed, 1);
    toast.error(`Mark read failed for ${failed.length} of ${n}`);
  } else {
    toast.success(n === 1 ? "Marked as read" : `Marked ${n} as read`);
  }
}

// Stars all when any is unstarred, else unstars all; only the newest message of each changes.
export async function toggleStarMany(ids: readonly number[]): Promise<void> {
  const taken = threadsOf(ids);
  if (taken.length === 0) return;
  const target = taken.some((t) => !t.isPinned);
  patchThreads(ids, { isPinned: target });
  const failed = await eachThread(taken, "toggleStarMany: thread failed:", async (t) => {
    const { config, path } = await threadLocation(t);
    await api.imapSetFlags(config, path, t.id, [FLAGGED], target ? "add" : "remove");
    cacheColumns(t, [t.id], { isStarred: target });
  });
  if (failed.length > 0) {
    patchThreads(
      failed.map((t) => t.id),
      { isPinned: !target },
    );
    toast.error(`Star failed for ${failed.length} of ${taken.length}`);
  }
}

// The conversations of the one folder on screen, kept fresh: cached rows first, then the server's
// newest page; new mail since the previous fetch of the folder is notified and run through the
// rules. The conversation actions that change mail live in conversationActions.
import { create } from "zustand";

import { api, type ImapConfig, type MessageSummary } from "./api";
import { imapConfigForAccount } from "./accountsStore";
import { errorText } from "./concurrency";
import {
  listCachedMessages,
  parseAddress,
  recordContactSeen,
  upsertMessageSummariesBulk,
  upsertSearchIndex,
} from "./data";
import type { MessageCacheEntry, MessageRow, SearchIndexEntry } from "./data/records";
import { hasImportantKeyword } from "./keywords";
import { notifyNewMail } from "./notifications";
import { runRulesOnNewMail } from "./rulesRunner";
import { byNewest, threadsFromCache, threadsFromSummaries, type Thread } from "./threading";
import { toast } from "./toast";

export type { Thread } from "./threading";

export const PAGE_SIZE = 50;
const CACHE_FIRST_ROWS = 200;
const UNREAD_LIMIT = 500;
const UNREAD_CACHE_ROWS = 1000;

export interface MailState {
  threads: Thread[];
  loading: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  error: string | null;
}

export const useMailStore = create<MailState>()(() => ({
  threads: [],
  loading: false,
  loadingMore: false,
  hasMore: false,
  error: null,
}));

// Page-life state of the fetches, keyed by account id and folder id joined with ":".
const inFlightFetches = new Set<string>();
let fetchGeneration = 0;
const pagesLoaded = new Map<string, number>();
const lastSeenThreadId = new Map<string, number>();
// The latest call dropped because its key was busy, with the generation it came in. It is
// re-issued when the running call has lost its place and no fetch has started since the drop:
// the user left the folder and came back while its fetch ran.
interface DroppedFetch {
  generation: number;
  run: () => Promise<void>;
}
const droppedFetches = new Map<string, DroppedFetch>();

const fetchKey = (accountId: number, folderId: number) => `${accountId}:${folderId}`;
const set = (patch: Partial<MailState>) => useMailStore.setState(patch);

// Back to the page's first state: no list, no baselines (tests).
export function resetMailStore(): void {
  inFlightFetches.clear();
  fetchGeneration = 0;
  pagesLoaded.clear();
  lastSeenThreadId.clear();
  droppedFetches.clear();
  useMailStore.setState(useMailStore.getInitialState(), true);
}

export interface FetchOptions {
  silent?: boolean;
}

// Loads the folder into `threads`. Never fails; a call for a key in flight does nothing.
export async function fetchFolder(
  accountId: number,
  path: string,
  folderId: number,
  options: FetchOptions = {},
): Promise<void> {
  const key = fetchKey(accountId, folderId);
  if (inFlightFetches.has(key)) {
    droppedFetches.set(key, {
      generation: fetchGeneration,
      run: () => fetchFolder(accountId, path, folderId, options),
    });
    return;
  }
  inFlightFetches.add(key);
  const generation = ++fetchGeneration;
  const isCurrent = () => generation === fetchGeneration;
  try {
    pagesLoaded.set(key, 1);
    await showCachedFirst(accountId, folderId, isCurrent);
    if (isCurrent())
      set(options.silent === true ? { error: null } : { loading: true, error: null });
    try {
      const config = await imapConfigForAccount(accountId);
      const summaries = await api.imapFetchMessages(config, path, PAGE_SIZE, 0);
      const threads = threadsFromSummaries(summaries, accountId, folderId);
      if (isCurrent()) set({ hasMore: summaries.length >= PAGE_SIZE });
      const previous = lastSeenThreadId.get(key);
      announceNewMail(threads, previous);
      const highest = threads.reduce((m, t) => Math.max(m, t.id), 0);
      if (highest > 0) lastSeenThreadId.set(key, highest);
      const cached = cacheFetchedSummaries(accountId, folderId, path, summaries);
      startRules(accountId, folderId, path, summaries, previous, cached);
      if (isCurrent()) set({ threads, loading: false });
    } catch (error) {
      if (isCurrent()) set({ error: errorText(error), loading: false });
    }
  } finally {
    inFlightFetches.delete(key);
    const dropped = droppedFetches.get(key);
    droppedFetches.delete(key);
    if (dropped && !isCurrent() && dropped.generation === fetchGeneration) void dropped.run();
  }
}

async function showCachedFirst(accountId: number, folderId: number, isCurrent: () => boolean) {
  if (folderId <= 0) return;
  try {
    const rows = await listCachedMessages(folderId, CACHE_FIRST_ROWS);
    if (rows.length > 0 && isCurrent()) {
      set({ threads: threadsFromCache(rows, accountId, folderId), error: null });
    }
  } catch (error) {
    console.warn("fetchFolder: cache load failed", error);
  }
}

// One notification for the unread conversations newer than the previous fetch's highest id;
// the first fetch of a folder in a page's life only sets that baseline.
function announceNewMail(threads: readonly Thread[], previous: number | undefined): void {
  if (previous === undefined) return;
  const fresh = threads.filter((t) => t.id > previous && t.hasUnread);
  if (fresh.length === 0) return;
  void notifyNewMail(fresh[0].subject, fresh[0].participants[0] ?? "Unknown", fresh.length);
}

// Rules run only once the page is in the cache, so that a rule's removal of a moved message's
// row is not undone by the page's write landing after it.
function startRules(
  accountId: number,
  folderId: number,
  path: string,
  summaries: readonly MessageSummary[],
  previous: number | undefined,
  cached: Promise<void>,
): void {
  if (folderId <= 0 || previous === undefined) return;
  const fresh = summaries.filter((s) => s.uid > previous);
  if (fresh.length === 0) return;
  void cached
    .then(() => runRulesOnNewMail(accountId, folderId, path, fresh))
    .catch((error: unknown) => console.warn("rules engine failed", error));
}

function cacheEntry(accountId: number, folderId: number, s: MessageSummary): MessageCacheEntry {
  return {
    accountId,
    folderId,
    imapUid: s.uid,
    messageIdHeader: s.messageId || null,
    inReplyTo: s.inReplyTo || null,
    referencesHeader: s.references.length > 0 ? s.references.join(" ") : null,
    fromAddress: s.from,
    toAddresses: s.to.join(", "),
    subject: s.subject,
    snippet: s.snippet,
    receivedAt: s.date,
    flags: s.flags,
    isUnread: !s.flags.includes("Seen"),
    isStarred: s.flags.includes("Flagged"),
    isImportant: hasImportantKeyword(s.flags),
    hasAttachments: s.hasAttachments,
    isBulk: s.isBulk,
    isAuto: s.isAuto,
  };
}

function searchEntry(accountId: number, folderPath: string, s: MessageSummary): SearchIndexEntry {
  return {
    accountId,
    folderPath,
    imapUid: s.uid,
    subject: s.subject,
    fromAddress: s.from,
    toAddresses: s.to.join(", "),
    snippet: s.snippet,
    receivedAt: s.date,
  };
}

// The cache (folders with a row only), the search index and the senders as contacts. Never fails.
export async function cacheFetchedSummaries(
  accountId: number,
  folderId: number,
  folderPath: string,
  summaries: readonly MessageSummary[],
): Promise<void> {
  if (summaries.length === 0) return;
  if (folderId > 0) {
    try {
      await upsertMessageSummariesBulk(summaries.map((s) => cacheEntry(accountId, folderId, s)));
    } catch (error) {
      console.warn("upsertMessageSummariesBulk failed", error);
    }
  }
  await upsertSearchIndex(summaries.map((s) => searchEntry(accountId, folderPath, s))).catch(
    () => {},
  );
  for (const s of summaries) {
    if (s.isBulk || s.isAuto || !s.from) continue;
    const address = parseAddress(s.from);
    if (address) recordContactSeen(address.email, address.name).catch(() => {});
  }
}

// Conversations of a placeholder folder's page merged into the list, newest first.
function mergedThreads(extra: Thread[]): Thread[] {
  const current = useMailStore.getState().threads;
  const known = new Set(current.map((t) => t.id));
  return [...current, ...extra.filter((t) => !known.has(t.id))].sort(byNewest);
}

interface ExtraRead {
  fetch: (config: ImapConfig) => Promise<MessageSummary[]>;
  cachedRows: number;
  failure: string;
  toastText: string;
}

// An older page or the unread messages, under the shared `loadingMore` flag. A list read for a
// folder the user has left meanwhile is not published.
async function readExtra(
  accountId: number,
  path: string,
  folderId: number,
  read: ExtraRead,
): Promise<MessageSummary[] | null> {
  const generation = fetchGeneration;
  set({ loadingMore: true });
  try {
    const summaries = await read.fetch(await imapConfigForAccount(accountId));
    await cacheFetchedSummaries(accountId, folderId, path, summaries);
    let rows: MessageRow[] = [];
    if (folderId > 0) rows = await listCachedMessages(folderId, read.cachedRows);
    if (generation !== fetchGeneration) {
      set({ loadingMore: false });
      return null;
    }
    const threads =
      folderId > 0
        ? threadsFromCache(rows, accountId, folderId)
        : mergedThreads(threadsFromSummaries(summaries, accountId, folderId));
    set({ threads, loadingMore: false });
    return summaries;
  } catch (error) {
    console.warn(read.failure, error);
    set({ loadingMore: false });
    toast.error(`${read.toastText}: ${errorText(error)}`);
    return null;
  }
}

export async function loadMore(accountId: number, path: string, folderId: number): Promise<void> {
  const { loadingMore, hasMore } = useMailStore.getState();
  if (loadingMore || !hasMore) return;
  const key = fetchKey(accountId, folderId);
  const pages = pagesLoaded.get(key) ?? 1;
  const page = await readExtra(accountId, path, folderId, {
    fetch: (config) => api.imapFetchMessages(config, path, PAGE_SIZE, pages * PAGE_SIZE),
    cachedRows: (pages + 1) * CACHE_FIRST_ROWS,
    failure: "loadMore failed",
    toastText: "Load more failed",
  });
  if (!page) return;
  set({ hasMore: page.length >= PAGE_SIZE });
  pagesLoaded.set(key, pages + 1);
}

export async function fetchAllUnread(
  accountId: number,
  path: string,
  folderId: number,
): Promise<void> {
  if (useMailStore.getState().loadingMore) return;
  await readExtra(accountId, path, folderId, {
    fetch: (config) => api.imapFetchUnread(config, path, UNREAD_LIMIT),
    cachedRows: UNREAD_CACHE_ROWS,
    failure: "fetchAllUnread failed",
    toastText: "Load unread failed",
  });
}

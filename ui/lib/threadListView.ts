// What the conversation list shows, derived from the loaded threads and the list's view state.

export type ListCategory = "all" | "unread" | "people" | "newsletters" | "notifications";
export type ListFilter = "all" | "unread" | "attachments";
export type ListSort = "newest" | "oldest";

// The fields of a conversation the list reads; the store's thread record has more.
export type ListThread = {
  id: number;
  subject: string;
  snippet: string;
  participants: string[];
  hasUnread: boolean;
  isPinned: boolean;
  hasAttachments: boolean;
  lastMessageAt: number;
  category: string;
};

export type ListViewState = {
  activeCategory: ListCategory;
  starredView: boolean;
  listFilter: ListFilter;
  listSort: ListSort;
  listQuery: string;
};

export type CategoryCounts = {
  all: number;
  people: number;
  newsletters: number;
  notifications: number;
};

export type ListViews<T extends ListThread> = {
  filtered: T[];
  counts: CategoryCounts;
  pinned: T[];
  main: T[];
  visibleIds: number[];
  unreadInView: number[];
};

function matchesQuery(t: ListThread, q: string): boolean {
  return (
    t.subject.toLowerCase().includes(q) ||
    t.snippet.toLowerCase().includes(q) ||
    t.participants.some((p) => p.toLowerCase().includes(q))
  );
}

function matchesTab(t: ListThread, tab: ListCategory): boolean {
  if (tab === "all") return true;
  if (tab === "unread") return t.hasUnread;
  return t.category === tab;
}

export function filterThreads<T extends ListThread>(threads: readonly T[], s: ListViewState): T[] {
  const q = s.listQuery.trim().toLowerCase();
  const kept = threads.filter(
    (t) =>
      (!s.starredView || t.isPinned) &&
      (s.listFilter !== "unread" || t.hasUnread) &&
      (s.listFilter !== "attachments" || t.hasAttachments) &&
      (q === "" || matchesQuery(t, q)),
  );
  // Array.prototype.sort is stable: equal times keep the store's order.
  const dir = s.listSort === "oldest" ? 1 : -1;
  return kept.sort((a, b) => dir * (a.lastMessageAt - b.lastMessageAt));
}

export function deriveListViews<T extends ListThread>(
  threads: readonly T[],
  s: ListViewState,
): ListViews<T> {
  const filtered = filterThreads(threads, s);
  const unread = filtered.filter((t) => t.hasUnread);
  const countOf = (category: string) => unread.filter((t) => t.category === category).length;
  const counts = {
    all: unread.length,
    people: countOf("people"),
    newsletters: countOf("newsletters"),
    notifications: countOf("notifications"),
  };
  const pinned = s.starredView ? [] : filtered.filter((t) => t.isPinned);
  const main = filtered.filter(
    (t) => (s.starredView || !t.isPinned) && matchesTab(t, s.activeCategory),
  );
  const unreadTab = s.activeCategory === "all" || s.activeCategory === "unread";
  return {
    filtered,
    counts,
    pinned,
    main,
    visibleIds: [...pinned, ...main].map((t) => t.id),
    unreadInView: unread
      .filter((t) => unreadTab || t.category === s.activeCategory)
      .map((t) => t.id),
  };
}

// The Unread tab fetches the folder's remaining unread mail once when the loaded
// conversations fall short of its unread message count.
export function needsUnreadFetch(
  folderUnreadCount: number | null | undefined,
  unreadLoaded: number,
): boolean {
  const n = folderUnreadCount ?? 0;
  return n > 0 && unreadLoaded < n;
}

export type RowClickModifiers = { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean };

export function rowClickAction(m: RowClickModifiers): "range" | "toggle" | "open" {
  if (m.shiftKey) return "range";
  if (m.ctrlKey || m.metaKey) return "toggle";
  return "open";
}

export type Selection = { selectedIds: number[]; selectionAnchorId: number | null };

export function toggleSelection(s: Selection, id: number): Selection {
  const selectedIds = s.selectedIds.includes(id)
    ? s.selectedIds.filter((x) => x !== id)
    : [...s.selectedIds, id];
  return { selectedIds, selectionAnchorId: id };
}

export function selectRange(s: Selection, id: number, order: readonly number[]): Selection {
  const from = order.indexOf(s.selectionAnchorId ?? id);
  const to = order.indexOf(id);
  if (from < 0 || to < 0) return s;
  const span = order.slice(Math.min(from, to), Math.max(from, to) + 1);
  const added = span.filter((x) => !s.selectedIds.includes(x));
  return { selectedIds: [...s.selectedIds, ...added], selectionAnchorId: id };
}

export function clearSelection(): Selection {
  return { selectedIds: [], selectionAnchorId: null };
}

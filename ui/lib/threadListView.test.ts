import { describe, expect, it } from "vitest";

import {
  clearSelection,
  deriveListViews,
  needsUnreadFetch,
  rowClickAction,
  selectRange,
  toggleSelection,
  type ListThread,
  type ListViewState,
} from "./threadListView";

const thread = (id: number, over: Partial<ListThread> = {}): ListThread => ({
  id,
  subject: `Subject ${id}`,
  snippet: "",
  participants: [],
  hasUnread: false,
  isPinned: false,
  hasAttachments: false,
  lastMessageAt: 1000,
  category: "people",
  ...over,
});

const base: ListViewState = {
  activeCategory: "all",
  starredView: false,
  listFilter: "all",
  listSort: "newest",
  listQuery: "",
};

const threads = [
  thread(1, { lastMessageAt: 5, hasUnread: true, category: "people" }),
  thread(2, { lastMessageAt: 3, isPinned: true, category: "newsletters", hasUnread: true }),
  thread(3, {
    lastMessageAt: 3,
    hasAttachments: true,
    category: "newsletters",
    snippet: "Invoice attached",
  }),
  thread(4, {
    lastMessageAt: 9,
    hasUnread: true,
    category: "notifications",
    participants: ["Bob <BOB@x.test>"],
  }),
  thread(5, { lastMessageAt: 1, isPinned: true, category: "people" }),
];
const ids = (list: ListThread[]) => list.map((t) => t.id);
const views = (over: Partial<ListViewState>) => deriveListViews(threads, { ...base, ...over });

describe("deriveListViews", () => {
  it("sorts by time either way, keeping the store's order for equal times", () => {
    expect(ids(views({}).filtered)).toEqual([4, 1, 2, 3, 5]);
    expect(ids(views({ listSort: "oldest" }).filtered)).toEqual([5, 2, 3, 1, 4]);
  });

  it.each([
    [{ listQuery: "   " }, [4, 1, 2, 3, 5]],
    [{ listQuery: " INVOICE " }, [3]],
    [{ listQuery: "bob@" }, [4]],
    [{ listQuery: "subject 2" }, [2]],
    [{ listFilter: "unread" as const }, [4, 1, 2]],
    [{ listFilter: "attachments" as const }, [3]],
    [{ starredView: true }, [2, 5]],
  ])("narrows by %j", (over, want) => {
    expect(ids(views(over).filtered)).toEqual(want);
  });

  it("keeps starred conversations in the pinned section on every tab, never in the main one", () => {
    for (const activeCategory of [
      "all",
      "unread",
      "people",
      "newsletters",
      "notifications",
    ] as const) {
      const v = views({ activeCategory });
      expect(ids(v.pinned)).toEqual([2, 5]);
      expect(v.main.some((t) => t.isPinned)).toBe(false);
      expect(v.visibleIds).toEqual([...ids(v.pinned), ...ids(v.main)]);
    }
    expect(ids(views({ activeCategory: "newsletters" }).main)).toEqual([3]);
    expect(ids(views({ activeCategory: "unread" }).main)).toEqual([4, 1]);
  });

  it("shows the starred view without a pinned section, narrowed by the tab", () => {
    const v = views({ starredView: true, activeCategory: "people" });
    expect(v.pinned).toEqual([]);
    expect(ids(v.main)).toEqual([5]);
  });

  it("counts unread per category over the filtered list, whatever the tab", () => {
    const want = { all: 3, people: 1, newsletters: 1, notifications: 1 };
    expect(views({ activeCategory: "people" }).counts).toEqual(want);
    expect(views({ listQuery: "subject 1" }).counts).toEqual({
      all: 1,
      people: 1,
      newsletters: 0,
      notifications: 0,
    });
  });

  it("lists the unread of the active tab, starred ones included", () => {
    expect(views({}).unreadInView).toEqual([4, 1, 2]);
    expect(views({ activeCategory: "unread" }).unreadInView).toEqual([4, 1, 2]);
    expect(views({ activeCategory: "newsletters" }).unreadInView).toEqual([2]);
  });
});

describe("selection rules", () => {
  const order = [1, 2, 3, 4, 5, 6, 7, 8];

  it("extends ranges from the last anchor and never removes", () => {
    let s = toggleSelection(clearSelection(), 1);
    s = selectRange(s, 3, order);
    s = selectRange(s, 7, order);
    expect(s.selectedIds).toEqual([1, 2, 3, 4, 5, 6, 7]);
    s = selectRange(s, 2, order);
    expect(s.selectedIds).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(s.selectionAnchorId).toBe(2);
  });

  it("selects only the clicked row without an anchor, and ignores ids outside the order", () => {
    const s = selectRange(clearSelection(), 4, order);
    expect(s).toEqual({ selectedIds: [4], selectionAnchorId: 4 });
    expect(selectRange(s, 99, order)).toBe(s);
  });

  it("toggles an id and makes it the anchor either way", () => {
    const on = toggleSelection({ selectedIds: [1], selectionAnchorId: null }, 2);
    expect(on).toEqual({ selectedIds: [1, 2], selectionAnchorId: 2 });
    expect(toggleSelection(on, 1)).toEqual({ selectedIds: [2], selectionAnchorId: 1 });
  });

  it.each([
    [{ shiftKey: true, ctrlKey: true, metaKey: false }, "range"],
    [{ shiftKey: false, ctrlKey: true, metaKey: false }, "toggle"],
    [{ shiftKey: false, ctrlKey: false, metaKey: true }, "toggle"],
    [{ shiftKey: false, ctrlKey: false, metaKey: false }, "open"],
  ])("a click with %j is %s", (mods, want) => {
    expect(rowClickAction(mods)).toBe(want);
  });
});

describe("needsUnreadFetch", () => {
  it.each([
    [12, 5, true],
    [5, 5, false],
    [0, 0, false],
    [null, 0, false],
  ])("folder unread %s, loaded %s → %s", (n, k, want) => {
    expect(needsUnreadFetch(n, k)).toBe(want);
  });
});

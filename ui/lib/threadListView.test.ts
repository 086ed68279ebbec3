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

const thread = (id: string, over: Partial<ListThread> = {}): ListThread => ({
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
  thread("a", { lastMessageAt: 5, hasUnread: true, category: "people" }),
  thread("b", { lastMessageAt: 3, isPinned: true, category: "newsletters", hasUnread: true }),
  thread("c", {
    lastMessageAt: 3,
    hasAttachments: true,
    category: "newsletters",
    snippet: "Invoice attached",
  }),
  thread("d", {
    lastMessageAt: 9,
    hasUnread: true,
    category: "notifications",
    participants: ["Bob <BOB@x.test>"],
  }),
  thread("e", { lastMessageAt: 1, isPinned: true, category: "people" }),
];
const ids = (list: ListThread[]) => list.map((t) => t.id);
const views = (over: Partial<ListViewState>) => deriveListViews(threads, { ...base, ...over });

describe("deriveListViews", () => {
  it("sorts by time either way, keeping the store's order for equal times", () => {
    expect(ids(views({}).filtered)).toEqual(["d", "a", "b", "c", "e"]);
    expect(ids(views({ listSort: "oldest" }).filtered)).toEqual(["e", "b", "c", "a", "d"]);
  });

  it.each([
    [{ listQuery: "   " }, ["d", "a", "b", "c", "e"]],
    [{ listQuery: " INVOICE " }, ["c"]],
    [{ listQuery: "bob@" }, ["d"]],
    [{ listQuery: "subject b" }, ["b"]],
    [{ listFilter: "unread" as const }, ["d", "a", "b"]],
    [{ listFilter: "attachments" as const }, ["c"]],
    [{ starredView: true }, ["b", "e"]],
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
      expect(ids(v.pinned)).toEqual(["b", "e"]);
      expect(v.main.some((t) => t.isPinned)).toBe(false);
      expect(v.visibleIds).toEqual([...ids(v.pinned), ...ids(v.main)]);
    }
    expect(ids(views({ activeCategory: "newsletters" }).main)).toEqual(["c"]);
    expect(ids(views({ activeCategory: "unread" }).main)).toEqual(["d", "a"]);
  });

  it("shows the starred view without a pinned section, narrowed by the tab", () => {
    const v = views({ starredView: true, activeCategory: "people" });
    expect(v.pinned).toEqual([]);
    expect(ids(v.main)).toEqual(["e"]);
  });

  it("counts unread per category over the filtered list, whatever the tab", () => {
    const want = { all: 3, people: 1, newsletters: 1, notifications: 1 };
    expect(views({ activeCategory: "people" }).counts).toEqual(want);
    expect(views({ listQuery: "subject a" }).counts).toEqual({
      all: 1,
      people: 1,
      newsletters: 0,
      notifications: 0,
    });
  });

  it("lists the unread of the active tab, starred ones included", () => {
    expect(views({}).unreadInView).toEqual(["d", "a", "b"]);
    expect(views({ activeCategory: "unread" }).unreadInView).toEqual(["d", "a", "b"]);
    expect(views({ activeCategory: "newsletters" }).unreadInView).toEqual(["b"]);
  });
});

describe("selection rules", () => {
  const order = ["r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"];

  it("extends ranges from the last anchor and never removes", () => {
    let s = toggleSelection(clearSelection(), "r1");
    s = selectRange(s, "r3", order);
    s = selectRange(s, "r7", order);
    expect(s.selectedIds).toEqual(["r1", "r2", "r3", "r4", "r5", "r6", "r7"]);
    s = selectRange(s, "r2", order);
    expect(s.selectedIds).toEqual(["r1", "r2", "r3", "r4", "r5", "r6", "r7"]);
    expect(s.selectionAnchorId).toBe("r2");
  });

  it("selects only the clicked row without an anchor, and ignores ids outside the order", () => {
    const s = selectRange(clearSelection(), "r4", order);
    expect(s).toEqual({ selectedIds: ["r4"], selectionAnchorId: "r4" });
    expect(selectRange(s, "gone", order)).toBe(s);
  });

  it("toggles an id and makes it the anchor either way", () => {
    const on = toggleSelection({ selectedIds: ["r1"], selectionAnchorId: null }, "r2");
    expect(on).toEqual({ selectedIds: ["r1", "r2"], selectionAnchorId: "r2" });
    expect(toggleSelection(on, "r1")).toEqual({ selectedIds: ["r2"], selectionAnchorId: "r1" });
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

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import {
  focusSearchField,
  isEditableTarget,
  keyPressOf,
  SEARCH_FIELD_ID,
  keyboardOrder,
  nextCategory,
  runShortcutActions,
  type ShortcutEffects,
  shortcutActions,
  type KeyPress,
  type ShortcutSnapshot,
  type ShortcutThread,
} from "./shortcuts";

const t = (id: number, over: Partial<ShortcutThread> = {}): ShortcutThread => ({
  id,
  isPinned: false,
  hasUnread: false,
  category: "people",
  ...over,
});

const snapshot = (over: Partial<ShortcutSnapshot> = {}): ShortcutSnapshot => ({
  settingsOpen: false,
  composeActive: false,
  starredView: false,
  activeCategory: "all",
  selectedThreadId: null,
  selectedIds: [],
  selectionAnchorId: null,
  threads: [t(1), t(2), t(3)],
  activeAccount: { email: "me@example.org", signatureHtml: "<p>sig</p>" },
  bodies: {},
  ...over,
});

const press = (key: string, over: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  editableTarget: false,
  ...over,
});

const selected = (key: string, s: ShortcutSnapshot, over: Partial<KeyPress> = {}) => {
  const actions = shortcutActions(press(key, over), s);
  return actions?.[0]?.name === "selectThread" ? actions[0].id : actions;
};

describe("keyboard order", () => {
  it("walks the starred conversations first, then the active category, in store order", () => {
    const threads = [
      t(1, { hasUnread: true }),
      t(2, { isPinned: true }),
      t(3, { hasUnread: true }),
      t(4, { isPinned: true, hasUnread: true }),
      t(5),
      t(6, { hasUnread: true }),
    ];
    expect(keyboardOrder(threads, false, "unread").map((x) => x.id)).toEqual([2, 4, 1, 3, 6]);
    expect(keyboardOrder(threads, true, "unread").map((x) => x.id)).toEqual([2, 4]);
    const cats = [t(1, { category: "newsletters" }), t(2), t(3, { category: "newsletters" })];
    expect(keyboardOrder(cats, false, "newsletters").map((x) => x.id)).toEqual([1, 3]);
  });

  it("cycles categories with wrap, counting from all for an unknown one", () => {
    expect(nextCategory("all", 1)).toBe("unread");
    expect(nextCategory("notifications", 1)).toBe("all");
    expect(nextCategory("all", -1)).toBe("notifications");
    expect(nextCategory("starred", 1)).toBe("unread");
    expect(nextCategory("starred", -1)).toBe("notifications");
  });
});

describe("walking the list", () => {
  it.each([
    ["ArrowDown", null, 1],
    ["ArrowUp", null, 1],
    ["j", 1, 2],
    ["k", 2, 1],
    ["ArrowDown", 3, 3],
    ["ArrowUp", 1, 1],
    ["j", 99, 1],
    ["Home", 2, 1],
    ["End", 1, 3],
    ["Enter", null, 1],
    ["o", null, 1],
  ])("%s from %s selects %s", (key, from, to) => {
    expect(selected(key, snapshot({ selectedThreadId: from }))).toBe(to);
  });

  it("leaves Enter and o alone when a conversation is open, and walking keys on an empty order", () => {
    expect(shortcutActions(press("Enter"), snapshot({ selectedThreadId: 2 }))).toBeNull();
    for (const key of ["j", "k", "Home", "End", "o", "x"])
      expect(shortcutActions(press(key), snapshot({ threads: [] }))).toBeNull();
  });

  it("walks the two starred then the three unread in the Unread category", () => {
    const threads = [
      t(1, { hasUnread: true }),
      t(2, { isPinned: true }),
      t(3, { hasUnread: true }),
    ].concat([t(4), t(5, { isPinned: true }), t(6, { hasUnread: true })]);
    const walked: (number | null)[] = [];
    let s = snapshot({ threads, activeCategory: "unread" });
    for (let i = 0; i < 6; i++) {
      const id = selected("ArrowDown", s) as number;
      walked.push(id);
      s = { ...s, selectedThreadId: id };
    }
    expect(walked).toEqual([2, 5, 1, 3, 6, 6]);
  });

  it("steps categories with the side arrows", () => {
    expect(shortcutActions(press("ArrowRight"), snapshot())).toEqual([
      { name: "setActiveCategory", category: "unread" },
    ]);
    expect(shortcutActions(press("ArrowLeft"), snapshot())).toEqual([
      { name: "setActiveCategory", category: "notifications" },
    ]);
  });
});

describe("Shift ranges", () => {
  const range = (key: string, s: ShortcutSnapshot) => {
    const actions = shortcutActions(press(key, { shiftKey: true }), s);
    return actions?.[0]?.name === "selectRange" ? actions[0].id : actions;
  };

  it.each([
    ["ArrowDown", { selectionAnchorId: 1, selectedThreadId: 3 }, 2],
    ["J", { selectedThreadId: 2 }, 3],
    ["j", {}, 2],
    ["ArrowDown", { selectionAnchorId: 3 }, 3],
    ["K", { selectionAnchorId: 3 }, 2],
    ["ArrowUp", { selectionAnchorId: 1 }, 1],
    ["ArrowUp", { selectionAnchorId: 42 }, 1],
    ["ArrowDown", { selectionAnchorId: 42 }, 1],
  ])("Shift+%s with %o extends to %s", (key, over, target) => {
    expect(range(key, snapshot(over))).toBe(target);
  });

  it("passes the whole order and does nothing on an empty one", () => {
    expect(shortcutActions(press("ArrowDown", { shiftKey: true }), snapshot())).toEqual([
      { name: "selectRange", id: 2, orderedIds: [1, 2, 3] },
    ]);
    expect(shortcutActions(press("J", { shiftKey: true }), snapshot({ threads: [] }))).toBeNull();
  });

  it("lets only ! and # act with Shift among the single keys", () => {
    const s = snapshot({ selectedThreadId: 2 });
    expect(shortcutActions(press("!", { shiftKey: true }), s)).toEqual([
      { name: "toggleImportance", id: 2 },
    ]);
    expect(shortcutActions(press("#", { shiftKey: true }), s)?.map((a) => a.name)).toEqual([
      "selectThread",
      "trashThread",
    ]);
    for (const key of ["E", "Home", "ArrowRight", "Delete", "/"])
      expect(shortcutActions(press(key, { shiftKey: true }), s)).toBeNull();
  });
});

describe("suppression", () => {
  it("ignores keys typed in fields, with modifiers, in compose or in the settings", () => {
    const s = snapshot({ selectedThreadId: 1 });
    expect(shortcutActions(press("j", { editableTarget: true }), s)).toBeNull();
    expect(shortcutActions(press("e", { altKey: true }), s)).toBeNull();
    expect(shortcutActions(press("j", { ctrlKey: true }), s)).toBeNull();
    for (const key of ["j", "e", "c"]) {
      expect(shortcutActions(press(key), { ...s, composeActive: true })).toBeNull();
      expect(shortcutActions(press(key), { ...s, settingsOpen: true })).toBeNull();
    }
  });

  it("quits and focuses search on Ctrl or Meta with Q or K from anywhere", () => {
    const busy = snapshot({ composeActive: true, settingsOpen: true });
    for (const key of ["q", "Q"])
      for (const mod of [{ ctrlKey: true }, { metaKey: true }])
        expect(shortcutActions(press(key, { ...mod, editableTarget: true }), busy)).toEqual([
          { name: "quit" },
        ]);
    expect(shortcutActions(press("k", { ctrlKey: true, editableTarget: true }), busy)).toEqual([
      { name: "focusSearch" },
    ]);
    expect(shortcutActions(press("q", { ctrlKey: true, shiftKey: true }), snapshot())).toBeNull();
    expect(shortcutActions(press("q", { ctrlKey: true, altKey: true }), snapshot())).toBeNull();
  });

  it("takes an upper-case letter without Shift (Caps Lock) as no shortcut", () => {
    expect(shortcutActions(press("J"), snapshot())).toBeNull();
    expect(shortcutActions(press("E"), snapshot({ selectedThreadId: 1 }))).toBeNull();
  });

  it("leaves Escape to others when nothing is selected, unlike u", () => {
    expect(shortcutActions(press("Escape"), snapshot())).toBeNull();
    expect(shortcutActions(press("u"), snapshot())).toEqual([]);
    expect(shortcutActions(press("Escape"), snapshot({ selectedThreadId: 2 }))).toEqual([
      { name: "selectThread", id: null },
    ]);
    expect(
      shortcutActions(press("u"), snapshot({ selectedIds: [1], selectedThreadId: 2 })),
    ).toEqual([{ name: "clearSelection" }]);
  });
});

describe("actions", () => {
  it("archives or trashes a multi-selection after clearing it, else the open conversation", () => {
    const multi = snapshot({ selectedIds: [1, 2, 3], selectedThreadId: 2 });
    expect(shortcutActions(press("e"), multi)).toEqual([
      { name: "clearSelection" },
      { name: "archiveMany", ids: [1, 2, 3] },
    ]);
    expect(shortcutActions(press("Delete"), snapshot({ selectedThreadId: 2 }))).toEqual([
      { name: "selectThread", id: null },
      { name: "trashThread", id: 2 },
    ]);
    expect(shortcutActions(press("e"), snapshot())).toEqual([]);
  });

  it("stars a multi-selection and keeps it; importance never takes the selection", () => {
    const multi = snapshot({ selectedIds: [1, 3], selectedThreadId: 2 });
    expect(shortcutActions(press("s"), multi)).toEqual([{ name: "toggleStarMany", ids: [1, 3] }]);
    expect(shortcutActions(press("!"), multi)).toEqual([{ name: "toggleImportance", id: 2 }]);
    expect(shortcutActions(press("!"), snapshot({ selectedIds: [1] }))).toBeNull();
  });

  it("toggles the current conversation in the selection, else the first of the order", () => {
    expect(shortcutActions(press("x"), snapshot({ selectedThreadId: 3 }))).toEqual([
      { name: "toggleSelection", id: 3 },
    ]);
    expect(shortcutActions(press("x"), snapshot())).toEqual([{ name: "toggleSelection", id: 1 }]);
  });

  it("replies with the cached body, or nulls when it was never fetched", () => {
    const s = snapshot({ selectedThreadId: 2, bodies: { 2: { html: "<b>hi</b>", text: "hi" } } });
    expect(shortcutActions(press("r"), s)).toEqual([
      {
        name: "openReply",
        thread: s.threads[1],
        html: "<b>hi</b>",
        text: "hi",
        signatureHtml: "<p>sig</p>",
      },
    ]);
    expect(shortcutActions(press("f"), { ...s, bodies: {}, activeAccount: null })).toEqual([
      { name: "openForward", thread: s.threads[1], html: null, text: null, signatureHtml: null },
    ]);
    expect(shortcutActions(press("a"), s)?.[0]).toMatchObject({
      name: "openReplyAll",
      ownAddress: "me@example.org",
    });
    expect(shortcutActions(press("a"), { ...s, activeAccount: null })).toBeNull();
    expect(shortcutActions(press("r"), snapshot())).toBeNull();
  });

  it("composes, opens the move palette and focuses search", () => {
    expect(shortcutActions(press("c"), snapshot({ activeAccount: null }))).toEqual([
      { name: "openCompose", signatureHtml: null },
    ]);
    expect(shortcutActions(press("m"), snapshot({ selectedThreadId: 1 }))).toEqual([
      { name: "openMove", id: 1 },
    ]);
    expect(shortcutActions(press("m"), snapshot())).toBeNull();
    expect(shortcutActions(press("/"), snapshot())).toEqual([{ name: "focusSearch" }]);
  });
});

describe("isEditableTarget", () => {
  it("knows fields, selects and editable content", () => {
    // The test DOM does not compute isContentEditable; the web view does.
    const editable = document.createElement("div");
    Object.defineProperty(editable, "isContentEditable", { value: true });
    for (const tag of ["input", "textarea", "select"])
      expect(isEditableTarget(document.createElement(tag))).toBe(true);
    expect(isEditableTarget(editable)).toBe(true);
    expect(isEditableTarget(document.createElement("button"))).toBe(false);
    expect(isEditableTarget(window)).toBe(false);
    expect(isEditableTarget(null)).toBe(false);
  });
});

describe("the page side", () => {
  it("describes a key press typed into a field", () => {
    const field = document.createElement("input");
    document.body.append(field);
    let seen: KeyPress | null = null;
    field.addEventListener("keydown", (e) => (seen = keyPressOf(e)));
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "j", shiftKey: true, bubbles: true }));
    expect(seen).toEqual({ ...press("j", { shiftKey: true }), editableTarget: true });
    field.remove();
  });

  it("focuses and selects the search field only when it is an input", () => {
    expect(() => focusSearchField(document)).not.toThrow();
    const field = document.createElement("input");
    field.id = SEARCH_FIELD_ID;
    field.value = "old query";
    document.body.append(field);
    focusSearchField(document);
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 9]);
    field.remove();
  });
});

describe("runShortcutActions", () => {
  it("hands each action to its handler in order", () => {
    const log: string[] = [];
    const record = (a: { name: string }) => log.push(a.name);
    const effects = new Proxy({}, { get: () => record }) as ShortcutEffects;
    const actions = shortcutActions(press("e"), snapshot({ selectedIds: [1, 2] }))!;
    runShortcutActions(actions, effects);
    expect(log).toEqual(["clearSelection", "archiveMany"]);
  });
});

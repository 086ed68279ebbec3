import { describe, expect, it } from "vitest";

import { clampHighlight, filterFolders, moveCandidates, paletteKey } from "./movePalette";

const folder = (id: number, name: string, path = name, accountId = 1) => ({
  id,
  accountId,
  name,
  path,
});
const folders = [
  folder(1, "Inbox", "INBOX"),
  folder(2, "Reports", "Work/Reports"),
  folder(3, "Archive"),
  folder(4, "Other account", "Other", 2),
  folder(5, "Work"),
];

describe("move palette", () => {
  it("offers the account's other folders in store order, never the conversation's own", () => {
    const ids = moveCandidates(folders, { accountId: 1, folderId: 3 }).map((f) => f.id);
    expect(ids).toEqual([1, 2, 5]);
  });

  it.each([
    ["", [1, 2, 3, 5]],
    ["   ", [1, 2, 3, 5]],
    ["work", [2, 5]],
    ["INB", [1]],
    ["work/", [2]],
    [" work", []],
    ["nothing", []],
  ])("filters %j to %j", (text, ids) => {
    const candidates = moveCandidates(folders, { accountId: 1, folderId: 0 });
    expect(filterFolders(candidates, text).map((f) => f.id)).toEqual(ids);
  });

  it("moves the highlight within the rows and moves to the highlighted folder", () => {
    const rows = folders.slice(0, 3);
    expect(paletteKey("ArrowDown", rows, 2)).toEqual({ kind: "highlight", index: 2 });
    expect(paletteKey("ArrowUp", rows, 0)).toEqual({ kind: "highlight", index: 0 });
    expect(paletteKey("ArrowDown", rows, 0)).toEqual({ kind: "highlight", index: 1 });
    expect(paletteKey("Enter", rows, 1)).toEqual({ kind: "move", path: "Work/Reports" });
    expect(paletteKey("Escape", rows, 1)).toEqual({ kind: "close" });
    expect(paletteKey("a", rows, 1)).toBeNull();
  });

  it("does nothing on Enter when nothing matches, and pulls the highlight back as the list shrinks", () => {
    expect(paletteKey("Enter", [], 0)).toEqual({ kind: "none" });
    expect(paletteKey("ArrowDown", [], 0)).toEqual({ kind: "highlight", index: 0 });
    expect(clampHighlight(4, 2)).toBe(1);
    expect(clampHighlight(1, 3)).toBe(1);
    expect(clampHighlight(3, 0)).toBe(0);
  });
});

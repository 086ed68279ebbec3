import { describe, expect, it } from "vitest";

import {
  canDeleteFolder,
  deleteConfirmation,
  dropLine,
  dropReorder,
  folderIconFor,
  renamedPath,
  shownAccount,
  shownFolders,
  unreadCountText,
} from "./sidebarFolders";

describe("shown account and folders", () => {
  const accounts = [{ id: 7 }, { id: 9 }];
  const folders = [
    { accountId: 9, name: "Inbox", path: "INBOX" },
    { accountId: 7, name: "Inbox", path: "INBOX" },
    { accountId: 9, name: "Work", path: "Work" },
  ];

  it("falls back to the first account when the active id matches none", () => {
    expect(shownAccount(accounts, 9)).toEqual({ id: 9 });
    expect(shownAccount(accounts, 42)).toEqual({ id: 7 });
    expect(shownAccount([], 1)).toBeNull();
    expect(shownFolders(folders, shownAccount(accounts, 9)).map((f) => f.path)).toEqual([
      "INBOX",
      "Work",
    ]);
    expect(shownFolders(folders, null)).toEqual([]);
  });
});

describe("folderIconFor", () => {
  it.each([
    [{ name: "Whatever", specialUse: "sent" }, "send"],
    [{ name: "Bin", specialUse: "inbox" }, "inbox"],
    [{ name: "Postbox", specialUse: "drafts" }, "file-text"],
    [{ name: "Old", specialUse: "archive" }, "archive"],
    [{ name: "Gone", specialUse: "trash" }, "trash"],
    [{ name: "Bulk", specialUse: "spam" }, "shield-alert"],
    [{ name: "Snoozed" }, "clock"],
    [{ name: "Flagged" }, "star"],
    [{ name: "Starred items" }, "star"],
    [{ name: "Junk E-mail" }, "shield-alert"],
    [{ name: "Lixo Electrónico" }, "shield-alert"],
    [{ name: "lixoelectr" }, "shield-alert"],
    [{ name: "Lixo" }, "trash"],
    [{ name: "Cabinet" }, "trash"],
    [{ name: "Deleted Trash" }, "trash"],
    [{ name: "Receipts" }, "folder"],
    [{ name: "Other", specialUse: "important" }, "folder"],
  ])("%o shows %s", (folder, icon) => {
    expect(folderIconFor(folder)).toBe(icon);
  });
});

describe("renamedPath", () => {
  it.each([
    [{ name: "Reports", path: "Work.Reports", delimiter: "." }, "Q3", "Work.Q3"],
    [{ name: "Child", path: "Parent/Child", delimiter: "/" }, " Kids ", "Parent/Kids"],
    [{ name: "Child", path: "A/B/Child", delimiter: "/" }, "Kids", "A/B/Kids"],
    // The other separator inside a name is not a level.
    [{ name: "v1.2", path: "Releases/v1.2", delimiter: "/" }, "v1.3", "Releases/v1.3"],
    [{ name: "a/b", path: "Lists.a/b", delimiter: "." }, "c", "Lists.c"],
    [{ name: "x.y", path: "x.y", delimiter: "/" }, "z", "z"],
    [{ name: "Top", path: "Top", delimiter: null }, "New", "New"],
    [{ name: "v.2", path: "v.2", delimiter: null }, "v.3", "v.3"],
    // Without a known delimiter the later of "/" and "." is taken.
    [{ name: "Child", path: "P.Q/Child" }, "Kids", "P.Q/Kids"],
    [{ name: "Plain", path: "Plain" }, "Other", "Other"],
  ])("%o renamed to %j asks for %j", (folder, text, path) => {
    expect(renamedPath(folder, text)).toBe(path);
  });

  it("asks for nothing for a blank or unchanged name", () => {
    const folder = { name: "Reports", path: "Work.Reports", delimiter: "." };
    expect(renamedPath(folder, "   ")).toBeNull();
    expect(renamedPath(folder, " Reports ")).toBeNull();
  });
});

describe("folder deletion", () => {
  it("refuses only the inbox and warns about system folders", () => {
    expect(canDeleteFolder({ specialUse: "inbox" })).toBe(false);
    expect(canDeleteFolder({ specialUse: "sent" })).toBe(true);
    expect(deleteConfirmation({ name: "Sent", specialUse: "sent" })).toEqual({
      title: "Delete Sent?",
      message:
        '"Sent" is a system folder. Deleting it may cause problems with sent/received mail. All messages inside will also be removed.',
    });
    expect(deleteConfirmation({ name: "" })).toEqual({
      title: "Delete folder?",
      message: 'All messages inside "" will be removed. This cannot be undone.',
    });
  });
});

describe("unread count and account dragging", () => {
  it("caps the shown count at 99+", () => {
    expect([0, 99, 100, 150].map(unreadCountText)).toEqual(["0", "99", "99+", "99+"]);
  });

  it("draws the line above for a drag from below and below for one from above", () => {
    expect(dropLine(2, 0, 0)).toBe("above");
    expect(dropLine(0, 2, 2)).toBe("below");
    expect(dropLine(0, 2, 1)).toBeNull();
    expect(dropLine(1, 1, 1)).toBeNull();
    expect(dropLine(null, 1, 1)).toBeNull();
  });

  it("reorders on a drop onto another account only", () => {
    expect(dropReorder(2, 0)).toEqual({ from: 2, to: 0 });
    expect(dropReorder(1, 1)).toBeNull();
    expect(dropReorder(null, 1)).toBeNull();
  });
});

import { describe, expect, it } from "vitest";

import {
  folderDisplayName,
  placeholderFolders,
  sortFolders,
  specialUseFromName,
  specialUseOf,
  type Folder,
} from "./folderNames";

describe("specialUseOf", () => {
  it.each([
    ["Archive", ["\\Junk"], "/", "spam"],
    ["Stuff", ["\\HasNoChildren", "\\Sent"], "/", "sent"],
    ["All", ["\\All"], "/", "archive"],
    ["Stuff", ["\\sent"], "/", undefined],
    ["INBOX.Sent Items", [], ".", "sent"],
    ["INBOX/Deleted Items", [], "/", "trash"],
    ["[Gmail]/All Mail", [], "/", "archive"],
    ["Work/Sent", [], null, undefined],
    ["Work.", [], ".", undefined],
    ["inbox", [], "/", "inbox"],
  ])("%s %j (delimiter %s): %s", (path, attributes, delimiter, use) => {
    expect(specialUseOf(path, attributes, delimiter)).toBe(use);
  });
});

describe("specialUseFromName", () => {
  it.each([
    ["Sent", "sent"],
    ["sentmail", "sent"],
    ["Sent  Messages", "sent"],
    ["Sent Stuff", undefined],
    ["Draft", "drafts"],
    ["DRAFTS", "drafts"],
    ["Deleted", "trash"],
    ["Bin", "trash"],
    ["Lixo", "trash"],
    ["Lixo Electrónico", "spam"],
    ["lixo electronico", "spam"],
    ["Junk E-mail", "spam"],
    ["junkmail", "spam"],
    ["Spam Mail", "spam"],
    ["Bulk Mail", "spam"],
    ["Bulk", undefined],
    ["Archived", "archive"],
    ["AllMail", "archive"],
    ["My Archive", undefined],
  ])("%s: %s", (name, use) => {
    expect(specialUseFromName(name)).toBe(use);
  });
});

describe("folderDisplayName", () => {
  it.each([
    ["inbox", "/", "Inbox"],
    ["INBOX", null, "Inbox"],
    ["INBOX.Receipts", ".", "Receipts"],
    ["Work/", "/", "Work/"],
    ["Work/Plans", null, "Work/Plans"],
  ])("%s (delimiter %s): %s", (path, delimiter, name) => {
    expect(folderDisplayName(path, delimiter)).toBe(name);
  });
});

describe("sortFolders and placeholders", () => {
  it("ranks special uses first, ties and plain folders by name", () => {
    const f = (id: number, name: string, specialUse?: Folder["specialUse"]): Folder => ({
      id,
      accountId: 1,
      name,
      path: name,
      specialUse,
      unreadCount: 0,
    });
    const sorted = sortFolders([
      f(1, "Zeta"),
      f(2, "Trash", "trash"),
      f(3, "Archive", "archive"),
      f(4, "All Mail", "archive"),
      f(5, "Alpha"),
      f(6, "Inbox", "inbox"),
    ]);
    expect(sorted.map((x) => x.id)).toEqual([6, 4, 3, 2, 5, 1]);
  });

  it("gives an account five placeholders with ids below -(id × 10)", () => {
    expect(placeholderFolders(3).map((f) => [f.id, f.name, f.path, f.specialUse])).toEqual([
      [-31, "Inbox", "INBOX", "inbox"],
      [-32, "Sent", "Sent", "sent"],
      [-33, "Drafts", "Drafts", "drafts"],
      [-34, "Archive", "Archive", "archive"],
      [-35, "Trash", "Trash", "trash"],
    ]);
  });
});

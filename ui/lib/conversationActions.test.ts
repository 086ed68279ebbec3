import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { MessageSummary } from "./api";
import { useAccountsStore, type Folder } from "./accountsStore";
import {
  archiveMany,
  lastPathSegment,
  markAsNotSpam,
  markAsSpam,
  markManyRead,
  markRead,
  moveToFolder,
  toggleImportance,
  toggleStar,
  toggleStarMany,
  trashThread,
} from "./conversationActions";
import { listCachedMessages } from "./data";
import { fetchFolder, useMailStore } from "./mailStore";
import { settingsStore } from "./settingsStore";
import { snoozeCheckerTick, snoozeThread } from "./snooze";
import {
  addAccount,
  addFolderRow,
  settle,
  startMailCore,
  summary,
  type Args,
  type MailCore,
} from "./testing/mailCore";
import { useToastStore } from "./toastStore";

let core: MailCore;
let account: number;
let inbox: number;

// Conversation 3 holds 3, 2 and 1 (2 and 3 answer 1; only 1 is unread); 5 and 4 stand alone.
const INBOX: MessageSummary[] = [
  summary(5, { flags: ["Flagged"] }),
  summary(4),
  summary(3, { flags: ["Seen"], inReplyTo: "m1@x.test" }),
  summary(2, { flags: ["Seen"], inReplyTo: "m1@x.test" }),
  summary(1),
];

const folder = (id: number, path: string, specialUse?: Folder["specialUse"]): Folder => ({
  id,
  accountId: account,
  name: lastPathSegment(path),
  path,
  specialUse,
  unreadCount: 0,
});

beforeEach(async () => {
  core = startMailCore();
  account = await addAccount(core);
  inbox = await addFolderRow(account, "INBOX", "inbox");
  useAccountsStore.setState({
    folders: [
      { ...folder(inbox, "INBOX", "inbox"), unreadCount: 10 },
      folder(-14, "Archive", "archive"),
      folder(-15, "Trash", "trash"),
    ],
  });
  core.on("imap_fetch_messages", () => INBOX);
  for (const cmd of ["imap_set_flags", "imap_set_flags_bulk", "imap_move_uid"])
    core.on(cmd, () => null);
  await fetchFolder(account, "INBOX", inbox);
  await settle();
  core.calls.length = 0;
});
afterEach(() => {
  core.close();
  vi.restoreAllMocks();
});

const ids = () => useMailStore.getState().threads.map((t) => t.id);
const thread = (id: number) => useMailStore.getState().threads.find((t) => t.id === id);
const unread = () => useAccountsStore.getState().folders[0].unreadCount;
const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);
const cachedColumn = async (column: "is_unread" | "is_starred" | "is_important") =>
  Object.fromEntries((await listCachedMessages(inbox, 10)).map((r) => [r.imap_uid, r[column]]));
const refuse = (cmd: string, when: (a: Args) => boolean = () => true) =>
  core.on(cmd, (a) => {
    if (when(a)) throw `imap: ${cmd}: NO refused`;
    return null;
  });

describe("markRead", () => {
  it("marks every member read with one request when only an older one is unread", async () => {
    await markRead(3);
    expect(core.argsOf("imap_set_flags_bulk")).toEqual([
      expect.objectContaining({ folder: "INBOX", uids: [3, 2, 1], flags: ["\\Seen"], mode: "add" }),
    ]);
    expect(thread(3)!.hasUnread).toBe(false);
    expect(unread()).toBe(9);
    await settle();
    expect(await cachedColumn("is_unread")).toMatchObject({ 1: 0, 2: 0, 3: 0 });
  });

  it("keeps opened mail unread when the setting says so, unless forced", async () => {
    settingsStore.setState({ dontMarkReadOnOpen: true });
    await markRead(4);
    expect(thread(4)!.hasUnread).toBe(true);
    await markRead(4, { force: true });
    expect(thread(4)!.hasUnread).toBe(false);
  });

  it("rolls back a refusal without a toast", async () => {
    refuse("imap_set_flags_bulk");
    await markRead(4);
    await settle();
    expect(thread(4)!.hasUnread).toBe(true);
    expect(unread()).toBe(10);
    expect((await cachedColumn("is_unread"))[4]).toBe(1);
    expect(toasts()).toEqual([]);
  });
});

describe("star and importance", () => {
  it("flags only the newest message and rolls back a refusal with a toast", async () => {
    await toggleStar(3);
    expect(core.argsOf("imap_set_flags")).toEqual([
      expect.objectContaining({ uid: 3, flags: ["\\Flagged"], mode: "add" }),
    ]);
    expect(thread(3)!.isPinned).toBe(true);

    refuse("imap_set_flags");
    await expect(toggleStar(5)).rejects.toBe("imap: imap_set_flags: NO refused");
    await settle();
    expect(thread(5)!.isPinned).toBe(true);
    expect((await cachedColumn("is_starred"))[5]).toBe(1);
    expect(toasts()).toEqual([["error", "Star failed: imap: imap_set_flags: NO refused"]]);
  });

  it("removes both the current and the former keyword when unmarking", async () => {
    await toggleImportance(4);
    await toggleImportance(4);
    expect(core.argsOf("imap_set_flags").map((a) => [a.flags, a.mode])).toEqual([
      [["Ostrel-Important"], "add"],
      [["Ostrel-Important", "Vusk-Important"], "remove"],
    ]);
  });
});

describe("single moves", () => {
  it("moves every member newest first and drops their cached rows", async () => {
    await moveToFolder(3, "INBOX.Receipts");
    expect(core.argsOf("imap_move_uid").map((a) => [a.uid, a.folder, a.destFolder])).toEqual([
      [3, "INBOX", "INBOX.Receipts"],
      [2, "INBOX", "INBOX.Receipts"],
      [1, "INBOX", "INBOX.Receipts"],
    ]);
    expect(ids()).toEqual([5, 4]);
    expect(unread()).toBe(9);
    expect(toasts()).toEqual([["success", "Moved to Receipts"]]);
    await settle();
    expect((await listCachedMessages(inbox)).map((r) => r.imap_uid)).toEqual([5, 4]);
  });

  it("does nothing when moving to the conversation's own folder", async () => {
    await moveToFolder(3, "INBOX");
    expect(ids()).toEqual([5, 4, 3]);
    expect(core.calls).toEqual([]);
    expect(toasts()).toEqual([]);
  });

  it("puts a conversation back when a member's move is refused", async () => {
    refuse("imap_move_uid", (a) => a.uid === 2);
    await expect(trashThread(3)).rejects.toBe("imap: imap_move_uid: NO refused");
    expect(core.argsOf("imap_move_uid").map((a) => [a.uid, a.destFolder])).toEqual([
      [3, "Trash"],
      [2, "Trash"],
    ]);
    expect(ids()).toEqual([5, 4, 3]);
    expect(unread()).toBe(10);
    expect(toasts()).toEqual([["error", "Trash failed: imap: imap_move_uid: NO refused"]]);
  });

  it("needs a spam folder to mark as spam", async () => {
    await markAsSpam(4);
    expect(ids()).toEqual([5, 4, 3]);
    expect(core.calls).toEqual([]);
    expect(toasts()).toEqual([["error", "No Spam folder found for this account"]]);
  });

  it("sets the spam keywords before moving, ignoring a refused removal", async () => {
    useAccountsStore.setState((s) => ({ folders: [...s.folders, folder(-16, "Junk", "spam")] }));
    refuse("imap_set_flags_bulk", (a) => a.mode === "remove");
    await markAsSpam(4);
    expect(core.argsOf("imap_set_flags_bulk").map((a) => [a.flags, a.mode])).toEqual([
      [["$Junk"], "add"],
      [["$NotJunk"], "remove"],
    ]);
    expect(core.argsOf("imap_move_uid")[0]).toMatchObject({ uid: 4, destFolder: "Junk" });
    expect(toasts()).toEqual([["success", "Moved to Spam"]]);
  });

  it("moves mail that is not spam to the inbox, else to INBOX", async () => {
    await markAsNotSpam(4);
    expect(core.argsOf("imap_set_flags_bulk").map((a) => a.flags)).toEqual([
      ["$NotJunk"],
      ["$Junk"],
    ]);
    expect(core.argsOf("imap_move_uid")[0].destFolder).toBe("INBOX");
    expect(toasts()).toEqual([["success", "Moved to Inbox"]]);
  });
});

describe("selection actions", () => {
  it("archives five conversations where two fail and puts those two back in date order", async () => {
    const five = [10, 9, 8, 7, 6].map((uid) => summary(uid));
    core.on("imap_fetch_messages", () => five);
    await fetchFolder(account, "INBOX", inbox);
    refuse("imap_move_uid", (a) => a.uid === 9 || a.uid === 7);
    await archiveMany([10, 9, 8, 7, 6, 99]);
    expect(ids()).toEqual([9, 7]);
    expect(unread()).toBe(7);
    expect(toasts()).toEqual([["error", "Archive failed for 2 of 5"]]);
    expect(core.argsOf("imap_move_uid").every((a) => a.destFolder === "Archive")).toBe(true);
  });

  it("names the number archived or marked read on success", async () => {
    await archiveMany([4]);
    await markManyRead([5, 3]);
    expect(toasts()).toEqual([
      ["success", "Archived"],
      ["success", "Marked 2 as read"],
    ]);
    expect(unread()).toBe(7);
  });

  it("rolls back the conversations whose mark read failed", async () => {
    refuse("imap_set_flags_bulk", (a) => (a.uids as number[])[0] === 4);
    await markManyRead([5, 4, 3]);
    expect([5, 4, 3].map((id) => thread(id)!.hasUnread)).toEqual([false, true, false]);
    expect(unread()).toBe(8);
    expect(toasts()).toEqual([["error", "Mark read failed for 1 of 3"]]);
  });

  it("stars all of a mixed selection, one request per newest message", async () => {
    await toggleStarMany([5, 4]);
    expect([5, 4].map((id) => thread(id)!.isPinned)).toEqual([true, true]);
    expect(core.argsOf("imap_set_flags").map((a) => [a.uid, a.mode])).toEqual([
      [5, "add"],
      [4, "add"],
    ]);
    expect(toasts()).toEqual([]);
  });
});

describe("snooze", () => {
  it("hides a conversation behind the keyword on all members", async () => {
    await snoozeThread(3, 1_900_000_000.9);
    expect(ids()).toEqual([5, 4]);
    expect(core.argsOf("imap_set_flags_bulk")[0]).toMatchObject({
      uids: [3, 2, 1],
      flags: ["Ostrel-SnoozedUntil:1900000000"],
      mode: "add",
    });
    expect(toasts()).toEqual([["success", "Snoozed"]]);
    expect(unread()).toBe(10);
  });

  it("puts the conversation back when the server refuses", async () => {
    refuse("imap_set_flags_bulk");
    await expect(snoozeThread(4, 1_900_000_000)).rejects.toBe(
      "imap: imap_set_flags_bulk: NO refused",
    );
    expect(ids()).toEqual([5, 4, 3]);
    expect(toasts()).toEqual([["error", "Snooze failed: imap: imap_set_flags_bulk: NO refused"]]);
  });

  it("takes expired keywords off the server and the cache in one request per message", async () => {
    const now = Math.floor(Date.now() / 1000);
    core.on("imap_fetch_messages", () => [
      summary(8, {
        flags: ["Seen", `Ostrel-SnoozedUntil:${now - 60}`, `Vusk-SnoozedUntil:${now - 5}`],
      }),
      summary(7, { flags: [`Ostrel-SnoozedUntil:${now + 3600}`] }),
      summary(6, { flags: ["Ostrel-SnoozedUntil:later"] }),
    ]);
    await fetchFolder(account, "INBOX", inbox);
    await settle();
    core.calls.length = 0;
    await snoozeCheckerTick();
    expect(core.argsOf("imap_set_flags_bulk")).toEqual([
      expect.objectContaining({
        folder: "INBOX",
        uids: [8],
        flags: [`Ostrel-SnoozedUntil:${now - 60}`, `Vusk-SnoozedUntil:${now - 5}`],
        mode: "remove",
      }),
    ]);
    const rows = await listCachedMessages(inbox, 10);
    expect(JSON.parse(rows.find((r) => r.imap_uid === 8)!.flags!)).toEqual(["Seen"]);
  });

  it("keeps the keyword in the cache when the server refuses, for the next tick", async () => {
    const now = Math.floor(Date.now() / 1000);
    core.on("imap_fetch_messages", () => [
      summary(8, { flags: [`Ostrel-SnoozedUntil:${now - 1}`] }),
    ]);
    await fetchFolder(account, "INBOX", inbox);
    await settle();
    refuse("imap_set_flags_bulk");
    await snoozeCheckerTick();
    const rows = await listCachedMessages(inbox, 10);
    expect(rows.find((r) => r.imap_uid === 8)!.flags).toContain("SnoozedUntil");
    expect(console.warn).toHaveBeenCalledWith(
      "snooze checker: IMAP unset failed",
      "imap: imap_set_flags_bulk: NO refused",
    );
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useAccountsStore } from "./accountsStore";
import { listFolders, listCachedMessages, upsertMessageSummariesBulk } from "./data";
import { openDatabase } from "./db";
import { addAccount, addFolderRow, listed, startMailCore, type MailCore } from "./testing/mailCore";

let core: MailCore;
beforeEach(() => {
  core = startMailCore();
});
afterEach(() => {
  core.close();
  vi.restoreAllMocks();
});

const store = () => useAccountsStore.getState();
const foldersOf = (accountId: number) =>
  store()
    .folders.filter((f) => f.accountId === accountId)
    .map((f) => [f.path, f.specialUse, f.unreadCount]);

function serveListing(listing: ReturnType<typeof listed>[], unseen: Record<string, number> = {}) {
  core.on("imap_list_folders", () => listing);
  core.on("imap_folder_status", (a) => ({ unseen: unseen[a.folder as string] ?? 0, total: 9 }));
}

async function cachedMessage(folderId: number, uid: number) {
  await upsertMessageSummariesBulk([
    {
      accountId: 1,
      folderId,
      imapUid: uid,
      fromAddress: "a@x.test",
      toAddresses: "",
      subject: "s",
      snippet: null,
      receivedAt: 1,
      flags: [],
      isUnread: true,
      isStarred: false,
      isImportant: false,
      hasAttachments: false,
      isBulk: false,
      isAuto: false,
    },
  ]);
}

describe("loadAccounts", () => {
  it("shows placeholders at once, then the listed folders with their unread counts", async () => {
    const id = await addAccount(core, "me@x.test", { displayName: "Me" });
    serveListing(
      [
        listed("Work"),
        listed("INBOX"),
        listed("[Mail]", ["\\NoSelect"]),
        listed("[Mail]/Everything", ["\\All"]),
        listed("INBOX.Sent Items", [], "."),
      ],
      { INBOX: 4, Work: 2 },
    );
    await store().loadAccounts();
    expect(store().accounts).toEqual([
      { id, email: "me@x.test", displayName: "Me", color: "#5B8DEF", signatureHtml: null },
    ]);
    expect(store().folders.map((f) => f.id)).toEqual([-11, -12, -13, -14, -15]);
    expect(store().activeFolderId).toBe(-11);

    await vi.waitFor(() =>
      expect(store().folders.find((f) => f.path === "Work")?.unreadCount).toBe(2),
    );
    expect(foldersOf(id)).toEqual([
      ["INBOX", "inbox", 4],
      ["INBOX.Sent Items", "sent", 0],
      ["[Mail]/Everything", "archive", 0],
      ["Work", undefined, 2],
    ]);
    const inbox = store().folders[0];
    expect(inbox.id).toBeGreaterThan(0);
    expect(inbox.name).toBe("Inbox");
    expect(store().activeFolderId).toBe(inbox.id);
    // A rename keeps the parent up to the folder's own delimiter.
    expect(store().folders.find((f) => f.path === "INBOX.Sent Items")?.delimiter).toBe(".");
    expect((await listFolders(id)).map((r) => r.path).sort()).toEqual([
      "INBOX",
      "INBOX.Sent Items",
      "Work",
      "[Mail]/Everything",
    ]);
    expect(core.argsOf("imap_list_folders")[0].config).toEqual({
      host: "imap.x.test",
      port: 993,
      username: "me@x.test",
      password: "pw",
      security: "ssl",
    });
  });

  it("starts from cached folders, prunes rows no longer listed and returns to the inbox", async () => {
    const id = await addAccount(core);
    const inboxId = await addFolderRow(id, "INBOX", "inbox");
    const oldId = await addFolderRow(id, "Old");
    await cachedMessage(oldId, 5);
    serveListing([listed("INBOX"), listed("Kept")]);
    useAccountsStore.setState({ activeAccountId: id, activeFolderId: oldId });

    await store().loadAccounts();
    expect(foldersOf(id)).toEqual([
      ["INBOX", "inbox", 0],
      ["Old", undefined, 0],
    ]);
    expect(store().activeFolderId).toBe(inboxId);
    await vi.waitFor(async () =>
      expect((await listFolders(id)).map((r) => r.path)).not.toContain("Old"),
    );
    expect(await listCachedMessages(oldId)).toEqual([]);
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX", "Kept"]);
  });

  it("keeps the cached folders and their messages when the listing is empty or fails", async () => {
    const id = await addAccount(core);
    const inboxId = await addFolderRow(id, "INBOX", "inbox");
    await cachedMessage(inboxId, 1);
    serveListing([]);
    await store().loadAccounts();
    for (const answer of [
      () => [],
      () => [listed("[x]", ["\\NoSelect"])],
      () => {
        throw "imap: list: NO refused";
      },
    ]) {
      core.on("imap_list_folders", answer);
      await store().loadFoldersFor(id);
      expect(foldersOf(id)).toEqual([["INBOX", "inbox", 0]]);
      expect(await listFolders(id)).toHaveLength(1);
      expect(await listCachedMessages(inboxId)).toHaveLength(1);
    }
  });

  it("keeps a listing of one account when another's arrives later", async () => {
    const a = await addAccount(core, "a@x.test");
    const b = await addAccount(core, "b@x.test");
    let answerA = (_v: unknown) => {};
    core.on("imap_list_folders", (args) =>
      (args.config as { username: string }).username === "a@x.test"
        ? new Promise((r) => (answerA = r))
        : [listed("INBOX"), listed("B-only")],
    );
    core.on("imap_folder_status", () => ({ unseen: 0, total: 0 }));
    await store().loadAccounts();
    await vi.waitFor(() => expect(foldersOf(b).map((f) => f[0])).toEqual(["INBOX", "B-only"]));
    answerA([listed("INBOX"), listed("A-only")]);
    await vi.waitFor(() => expect(foldersOf(a).map((f) => f[0])).toEqual(["INBOX", "A-only"]));
    expect(foldersOf(b).map((f) => f[0])).toEqual(["INBOX", "B-only"]);
  });

  it("asks for at most three folder counts at a time", async () => {
    const id = await addAccount(core);
    const paths = ["INBOX", "A", "B", "C", "D", "E"];
    let running = 0;
    let most = 0;
    core.on("imap_list_folders", () => paths.map((p) => listed(p)));
    core.on("imap_folder_status", async () => {
      most = Math.max(most, ++running);
      await new Promise((r) => setTimeout(r, 5));
      running--;
      return { unseen: 1, total: 1 };
    });
    await store().loadFoldersFor(id);
    await vi.waitFor(() => expect(core.argsOf("imap_folder_status")).toHaveLength(6));
    await vi.waitFor(() => expect(store().folders.every((f) => f.unreadCount === 1)).toBe(true));
    expect(most).toBe(3);
    expect(core.argsOf("imap_folder_status").map((a) => a.folder)).toEqual(paths);
  });
});

describe("folder changes", () => {
  it("deletes a folder the server no longer has and hides it for 60 seconds", async () => {
    const id = await addAccount(core);
    serveListing([listed("INBOX"), listed("Gone")]);
    await store().loadFoldersFor(id);
    const gone = store().folders.find((f) => f.path === "Gone")!;
    useAccountsStore.setState({ activeAccountId: id, activeFolderId: gone.id });
    core.on("imap_delete_folder", () => {
      throw "imap: delete Gone: NO [NONEXISTENT] Mailbox doesn't exist";
    });
    const now = Date.now();
    const clock = vi.spyOn(Date, "now").mockReturnValue(now);

    await store().deleteFolder(id, "Gone");
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX"]);
    expect(store().activeFolderId).toBe(store().folders[0].id);

    clock.mockReturnValue(now + 59_999);
    await store().loadFoldersFor(id);
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX"]);
    clock.mockReturnValue(now + 60_000);
    await store().loadFoldersFor(id);
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX", "Gone"]);
  });

  it("fails with the command's error and changes nothing else", async () => {
    const id = await addAccount(core);
    serveListing([listed("INBOX"), listed("Keep")]);
    await store().loadFoldersFor(id);
    const before = store().folders;
    core.on("imap_delete_folder", () => {
      throw "imap: delete Keep: NO permission denied";
    });
    await expect(store().deleteFolder(id, "Keep")).rejects.toBe(
      "imap: delete Keep: NO permission denied",
    );
    expect(store().folders).toEqual(before);
    await expect(store().createFolder(99, "New")).rejects.toThrow("account 99 not found");
  });

  it("creates and renames through the server, then lists again", async () => {
    const id = await addAccount(core);
    serveListing([listed("INBOX")]);
    core.on("imap_create_folder", () => {
      serveListing([listed("INBOX"), listed("Projects")]);
      return null;
    });
    core.on("imap_rename_folder", () => {
      serveListing([listed("INBOX"), listed("Plans")]);
      return null;
    });
    await store().createFolder(id, "Projects");
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX", "Projects"]);
    await store().renameFolder(id, "Projects", "Plans");
    expect(core.argsOf("imap_rename_folder")[0]).toMatchObject({ from: "Projects", to: "Plans" });
    expect(foldersOf(id).map((f) => f[0])).toEqual(["INBOX", "Plans"]);
  });
});

describe("account order and counts", () => {
  it("moves an account, saves the order and puts it back when the save fails", async () => {
    for (const email of ["a@x.test", "b@x.test", "c@x.test"]) await addAccount(core, email);
    serveListing([]);
    await store().loadAccounts();
    const emails = () => store().accounts.map((a) => a.email);
    const statements = core.calls.length;

    await store().reorderAccounts(1, 1);
    await store().reorderAccounts(0, 3);
    await store().reorderAccounts(-1, 0);
    expect(core.calls.length).toBe(statements);

    await store().reorderAccounts(2, 0);
    expect(emails()).toEqual(["c@x.test", "a@x.test", "b@x.test"]);
    const db = await openDatabase();
    expect(await db.select("SELECT email FROM accounts ORDER BY sort_order")).toEqual([
      { email: "c@x.test" },
      { email: "a@x.test" },
      { email: "b@x.test" },
    ]);

    core.db.exec(
      "CREATE TRIGGER no_order BEFORE UPDATE ON accounts BEGIN SELECT RAISE(ABORT, 'locked'); END",
    );
    await store().reorderAccounts(0, 2);
    expect(emails()).toEqual(["c@x.test", "a@x.test", "b@x.test"]);
  });

  it("moves unread counts by a delta, never below 0", () => {
    useAccountsStore.setState({
      folders: [{ id: 5, accountId: 1, name: "Inbox", path: "INBOX", unreadCount: 1 }],
    });
    store().adjustFolderUnread(5, -3);
    expect(store().folders[0].unreadCount).toBe(0);
    store().adjustFolderUnread(5, 2);
    expect(store().folders[0].unreadCount).toBe(2);
  });
});

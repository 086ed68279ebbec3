import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { MessageSummary } from "./api";
import { useAccountsStore } from "./accountsStore";
import { listCachedMessages, saveRule } from "./data";
import { openDatabase } from "./db";
import { fetchAllUnread, fetchFolder, loadMore, useMailStore } from "./mailStore";
import {
  addAccount,
  addFolderRow,
  settle,
  startMailCore,
  summary,
  type MailCore,
} from "./testing/mailCore";
import { useToastStore } from "./toastStore";

let core: MailCore;
let account: number;
let inbox: number;
// What the fake server holds per folder path, newest first.
let server: Record<string, MessageSummary[]>;

beforeEach(async () => {
  core = startMailCore();
  account = await addAccount(core);
  inbox = await addFolderRow(account, "INBOX", "inbox");
  useAccountsStore.setState({
    folders: [
      {
        id: inbox,
        accountId: account,
        name: "Inbox",
        path: "INBOX",
        specialUse: "inbox",
        unreadCount: 0,
      },
      {
        id: -15,
        accountId: account,
        name: "Trash",
        path: "Trash",
        specialUse: "trash",
        unreadCount: 0,
      },
    ],
    activeAccountId: account,
    activeFolderId: inbox,
  });
  server = { INBOX: [] };
  core.on("imap_fetch_messages", (a) => {
    const all = server[a.folder as string] ?? [];
    const offset = (a.offset as number) ?? 0;
    return all.slice(offset, offset + (a.limit as number));
  });
  core.on("imap_fetch_unread", (a) =>
    (server[a.folder as string] ?? []).filter((s) => !s.flags.includes("Seen")).slice(0, 500),
  );
  core.on("plugin:notification|is_permission_granted", () => true);
  core.on("plugin:notification|notify", () => null);
  core.on("imap_set_flags", () => null);
  core.on("imap_move_uid", () => null);
});
afterEach(() => {
  core.close();
  vi.restoreAllMocks();
});

const mail = () => useMailStore.getState();
const ids = () => mail().threads.map((t) => t.id);
const notifications = () => core.argsOf("plugin:notification|notify");
const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);
const newest = (from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => summary(to - i));
const fetchInbox = (options = {}) => fetchFolder(account, "INBOX", inbox, options);

describe("fetchFolder", () => {
  it("sets a baseline first, then notifies once of the new unread conversations", async () => {
    server.INBOX = [summary(2), summary(1)];
    await fetchInbox();
    await settle();
    expect(ids()).toEqual([2, 1]);
    expect(notifications()).toEqual([]);

    server.INBOX = [
      summary(5, { subject: "Newest", from: "Ann <ann@x.test>" }),
      summary(4, { flags: ["Seen"] }),
      summary(3),
      summary(2),
      summary(1),
    ];
    await fetchInbox();
    await settle();
    expect(notifications()).toEqual([
      { title: "2 new messages", body: "Ann <ann@x.test>: Newest" },
    ]);

    await fetchInbox();
    await settle();
    expect(notifications()).toHaveLength(1);
  });

  it("takes the first message of an empty folder as its baseline", async () => {
    await fetchInbox();
    server.INBOX = [summary(1, { subject: "Hello" })];
    await fetchInbox();
    server.INBOX = [summary(2, { subject: "Again" }), summary(1)];
    await fetchInbox();
    await settle();
    expect(notifications()).toEqual([
      { title: "New message", body: "Sender 2 <s2@x.test> — Again" },
    ]);
  });

  it("writes the page to the cache and search index, and shows the cache first next time", async () => {
    server.INBOX = [summary(2, { flags: ["Seen", "Flagged"], references: ["a", "b"] }), summary(1)];
    await fetchInbox();
    await settle();
    const rows = await listCachedMessages(inbox, 10);
    expect(rows.map((r) => [r.imap_uid, r.is_unread, r.is_starred, r.references_header])).toEqual([
      [2, 0, 1, "a b"],
      [1, 1, 0, null],
    ]);
    const db = await openDatabase();
    expect(await db.select("SELECT imap_uid FROM search_index ORDER BY imap_uid")).toEqual([
      { imap_uid: 1 },
      { imap_uid: 2 },
    ]);

    useMailStore.setState({ threads: [] });
    core.on("imap_fetch_messages", () => {
      expect(ids()).toEqual([2, 1]);
      expect(mail().loading).toBe(false);
      throw "io: connect: network unreachable";
    });
    await fetchInbox({ silent: true });
    expect(ids()).toEqual([2, 1]);
    expect(mail()).toMatchObject({ loading: false, error: "io: connect: network unreachable" });
  });

  it("sets loading for a visible fetch and hasMore from a full page", async () => {
    server.INBOX = newest(1, 50);
    core.on("imap_fetch_messages", (a) => {
      expect(mail().loading).toBe(true);
      return server.INBOX.slice(0, a.limit as number);
    });
    await fetchInbox();
    expect(mail()).toMatchObject({ loading: false, hasMore: true, error: null });
    server.INBOX = newest(1, 49);
    await fetchInbox();
    expect(mail().hasMore).toBe(false);
  });

  it("fails with the account error when the account is gone", async () => {
    await fetchFolder(99, "INBOX", inbox);
    expect(mail().error).toBe("account 99 not found");
  });

  it("makes one server request for two calls in quick succession", async () => {
    server.INBOX = [summary(1)];
    await Promise.all([fetchInbox(), fetchInbox({ silent: true })]);
    expect(core.argsOf("imap_fetch_messages")).toHaveLength(1);
  });

  it("lets only the latest fetch write the list; the older one still sets its baseline", async () => {
    server.INBOX = [summary(1)];
    server.Work = [summary(9)];
    const work = await addFolderRow(account, "Work");
    let answerInbox = () => {};
    core.on("imap_fetch_messages", (a) =>
      a.folder === "INBOX"
        ? new Promise((r) => (answerInbox = () => r(server.INBOX)))
        : server[a.folder as string],
    );
    const first = fetchInbox();
    await settle();
    await fetchFolder(account, "Work", work);
    answerInbox();
    await first;
    await settle();
    expect(ids()).toEqual([9]);
    expect((await listCachedMessages(inbox)).map((r) => r.imap_uid)).toEqual([1]);

    core.on("imap_fetch_messages", (a) => server[a.folder as string]);
    server.INBOX = [summary(2), summary(1)];
    await fetchInbox();
    await settle();
    expect(notifications()).toHaveLength(1);
  });

  it("fetches a folder again when the user came back to it while its fetch ran", async () => {
    server.INBOX = [summary(1)];
    server.Work = [summary(9)];
    const work = await addFolderRow(account, "Work");
    let answerInbox = () => {};
    let inboxRequests = 0;
    core.on("imap_fetch_messages", (a) =>
      a.folder === "INBOX" && inboxRequests++ === 0
        ? new Promise((r) => (answerInbox = () => r(server.INBOX)))
        : server[a.folder as string],
    );
    const first = fetchInbox();
    await settle();
    await fetchFolder(account, "Work", work);
    await fetchInbox();
    answerInbox();
    await first;
    await settle();
    expect(ids()).toEqual([1]);
    expect(core.argsOf("imap_fetch_messages").map((a) => a.folder)).toEqual([
      "INBOX",
      "Work",
      "INBOX",
    ]);
  });

  it("for a placeholder folder writes only the search index and runs no rules", async () => {
    await saveRule({
      accountId: null,
      name: "all read",
      enabled: true,
      sortOrder: 0,
      conditionsJson: JSON.stringify([{ field: "from", op: "contains", value: "" }]),
      actionsJson: JSON.stringify([{ type: "mark_read" }]),
    });
    server.Trash = [summary(1)];
    await fetchFolder(account, "Trash", -15);
    server.Trash = [summary(2), summary(1)];
    await fetchFolder(account, "Trash", -15);
    await settle();
    expect(ids()).toEqual([2, 1]);
    expect(core.argsOf("imap_set_flags")).toEqual([]);
    expect(core.statements().some((q) => /messages\b/.test(q))).toBe(false);
    const db = await openDatabase();
    expect(await db.select("SELECT COUNT(*) AS n FROM messages")).toEqual([{ n: 0 }]);
    expect(await db.select("SELECT COUNT(*) AS n FROM search_index")).toEqual([{ n: 2 }]);
  });
});

describe("rules on new mail", () => {
  const rule = (name: string, conditions: object[], actions: object[]) =>
    saveRule({
      accountId: account,
      name,
      enabled: true,
      sortOrder: 0,
      conditionsJson: JSON.stringify(conditions),
      actionsJson: JSON.stringify(actions),
    });

  it("applies to the mail new since the previous fetch, a move ending later rules", async () => {
    await rule(
      "read boss",
      [{ field: "from", op: "contains", value: "boss@" }],
      [{ type: "mark_read" }],
    );
    await rule(
      "trash boss",
      [{ field: "from", op: "contains", value: "boss" }],
      [{ type: "trash" }, { type: "star" }],
    );
    await rule("star all", [{ field: "from", op: "contains", value: "" }], [{ type: "star" }]);
    server.INBOX = [summary(1, { from: "Boss <boss@x.test>" })];
    await fetchInbox();
    await settle();
    expect(core.argsOf("imap_set_flags")).toEqual([]);

    server.INBOX = [summary(3, { from: "Boss <boss@x.test>" }), summary(2), ...server.INBOX];
    await fetchInbox();
    await settle(40);
    const flagCalls = core.argsOf("imap_set_flags").map((a) => [a.uid, a.flags, a.mode]);
    expect(flagCalls).toEqual([
      [3, ["\\Seen"], "add"],
      [2, ["\\Flagged"], "add"],
    ]);
    expect(core.argsOf("imap_move_uid").map((a) => [a.uid, a.folder, a.destFolder])).toEqual([
      [3, "INBOX", "Trash"],
    ]);
    const rows = await listCachedMessages(inbox, 10);
    expect(rows.map((r) => [r.imap_uid, r.is_starred])).toEqual([
      [2, 1],
      [1, 0],
    ]);
  });

  it("goes on after a failing action with the next action and rule", async () => {
    await rule(
      "bad move",
      [{ field: "subject", op: "regex", value: "invoice|receipt" }],
      [{ type: "move_to", folderPath: "" }, { type: "important" }],
    );
    core.on("imap_move_uid", () => {
      throw "imap: move: NO no such mailbox";
    });
    server.INBOX = [summary(1)];
    await fetchInbox();
    server.INBOX = [summary(2, { subject: "Your INVOICE" }), summary(1)];
    await fetchInbox();
    await settle(40);
    expect(core.argsOf("imap_set_flags").map((a) => a.flags)).toEqual([["Ostrel-Important"]]);
    expect(console.warn).toHaveBeenCalledWith(
      'rule "bad move" action failed:',
      "imap: move: NO no such mailbox",
    );
  });
});

describe("loadMore and fetchAllUnread", () => {
  it("appends older pages until a short page, then does nothing", async () => {
    server.INBOX = newest(1, 120);
    await fetchInbox();
    await loadMore(account, "INBOX", inbox);
    expect(core.argsOf("imap_fetch_messages").map((a) => a.offset)).toEqual([0, 50]);
    expect(mail().threads).toHaveLength(100);
    expect(mail().hasMore).toBe(true);
    await loadMore(account, "INBOX", inbox);
    expect(mail().threads).toHaveLength(120);
    expect(mail().hasMore).toBe(false);
    await loadMore(account, "INBOX", inbox);
    expect(core.argsOf("imap_fetch_messages")).toHaveLength(3);
  });

  it("merges a placeholder folder's page into the list", async () => {
    server.Trash = newest(1, 60);
    await fetchFolder(account, "Trash", -15);
    await loadMore(account, "Trash", -15);
    expect(ids()).toEqual(newest(1, 60).map((s) => s.uid));
  });

  it("shows a toast when an older page fails and keeps the list", async () => {
    server.INBOX = newest(1, 50);
    await fetchInbox();
    core.on("imap_fetch_messages", () => {
      throw "imap: fetch: connection lost";
    });
    await loadMore(account, "INBOX", inbox);
    expect(mail()).toMatchObject({ loadingMore: false, hasMore: true });
    expect(mail().threads).toHaveLength(50);
    expect(toasts()).toEqual([["error", "Load more failed: imap: fetch: connection lost"]]);
  });

  it("reads all unread mail and shows the newest cached rows", async () => {
    server.INBOX = [...newest(51, 60), ...newest(1, 50).map((s) => ({ ...s, flags: ["Seen"] }))];
    server.INBOX[59] = { ...server.INBOX[59], flags: [] };
    await fetchInbox();
    expect(mail().threads).toHaveLength(50);
    await fetchAllUnread(account, "INBOX", inbox);
    expect(core.argsOf("imap_fetch_unread")[0].limit).toBe(500);
    expect(mail().threads).toHaveLength(51);
    expect(mail().threads.at(-1)!.id).toBe(1);
  });
});

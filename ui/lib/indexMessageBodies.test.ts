import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useAccountsStore } from "./accountsStore";
import { openDatabase } from "./db";
import { indexActiveFolderBodies, type IndexProgress } from "./indexMessageBodies";
import { bodyKey, resetMessageBodyStore, useMessageBodyStore } from "./messageBodyStore";
import { addAccount, addFolderRow, startMailCore, type MailCore } from "./testing/mailCore";
import { useToastStore } from "./toastStore";

let core: MailCore;
let account: number;
let inbox: number;

const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);

beforeEach(async () => {
  core = startMailCore();
  resetMessageBodyStore();
  account = await addAccount(core);
  inbox = await addFolderRow(account, "INBOX", "inbox");
  const folder = {
    accountId: account,
    name: "Inbox",
    specialUse: "inbox" as const,
    unreadCount: 0,
  };
  useAccountsStore.setState({
    folders: [
      { ...folder, id: inbox, path: "INBOX" },
      { ...folder, id: -2, path: "Elsewhere", specialUse: undefined },
    ],
    activeAccountId: account,
    activeFolderId: inbox,
  });
  const db = await openDatabase();
  for (const [uid, at, fetched] of [
    [1, 100, null],
    [2, 300, null],
    [3, 200, null],
    [4, 400, 1],
  ])
    await db.execute(
      "INSERT INTO messages (account_id, folder_id, imap_uid, received_at, body_fetched_at, " +
        "html_body) VALUES ($1, $2, $3, $4, $5, '<p>held</p>')",
      [account, inbox, uid, at, fetched],
    );
});
afterEach(() => core.close());

describe("indexActiveFolderBodies", () => {
  it("fetches the unfetched bodies newest first, past a failure, counting every attempt", async () => {
    core.on("imap_fetch_message_body", (a) => {
      if (a.uid === 3) throw "imap: uid_fetch: gone";
      return { uid: a.uid, html: null, text: "t", headers: [], attachments: [], unsubscribe: null };
    });
    const progress: (IndexProgress | null)[] = [];
    await indexActiveFolderBodies((p) => progress.push(p));

    expect(core.argsOf("imap_fetch_message_body").map((a) => a.uid)).toEqual([2, 3, 1]);
    expect(progress).toEqual([
      { done: 0, total: 3 },
      { done: 1, total: 3 },
      { done: 2, total: 3 },
      { done: 3, total: 3 },
      null,
    ]);
    expect(toasts()).toEqual([["success", "Indexed 3 messages"]]);
    expect(useMessageBodyStore.getState().errors[bodyKey(account, "INBOX", 3)]).toBe(
      "imap: uid_fetch: gone",
    );
  });

  it("says so when every body is held, and fetches nothing", async () => {
    await (await openDatabase()).execute("UPDATE messages SET body_fetched_at = 5");
    await indexActiveFolderBodies(() => {});
    expect(toasts()).toEqual([["success", "All messages in this folder are already indexed"]]);
    expect(core.argsOf("imap_fetch_message_body")).toEqual([]);
  });

  it.each([
    [{ activeFolderId: null }, "No active folder selected"],
    [{ activeFolderId: -2 }, "Folder must be synced before indexing"],
    [{ activeFolderId: 12345 }, "Folder must be synced before indexing"],
  ])("refuses %j with %j", async (patch, message) => {
    useAccountsStore.setState(patch);
    await indexActiveFolderBodies(() => {});
    expect(toasts()).toEqual([["error", message]]);
  });
});

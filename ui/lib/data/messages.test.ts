import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { openDatabase } from "../db";
import { startFakeCore, type FakeCore } from "../testing/sqliteCore";
import {
  deleteCachedMessage,
  getMessageBody,
  listCachedMessages,
  setMessageBody,
  setMessageFlagColumns,
  setMessageFlags,
  setSearchIndexBody,
  upsertMessageSummariesBulk,
  upsertSearchIndex,
} from "./messages";
import type { MessageCacheEntry, SearchIndexEntry } from "./records";

let core: FakeCore;
beforeEach(async () => {
  core = startFakeCore();
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc) VALUES ('a@x.test', 'h', 993, 'ssl', 'x')",
  );
  await db.execute("INSERT INTO folders (account_id, path, name) VALUES (1, 'INBOX', 'Inbox')");
  core.calls.length = 0;
});
afterEach(() => core.close());

const summary = (uid: number, over: Partial<MessageCacheEntry> = {}): MessageCacheEntry => ({
  accountId: 1,
  folderId: 1,
  imapUid: uid,
  messageIdHeader: `<${uid}@x.test>`,
  inReplyTo: "<parent@x.test>",
  referencesHeader: "<root@x.test> <parent@x.test>",
  fromAddress: "Ann <ann@x.test>",
  toAddresses: "a@x.test",
  ccAddresses: "cc@x.test",
  bccAddresses: "bcc@x.test",
  subject: `Subject ${uid}`,
  snippet: null,
  receivedAt: 1_700_000_000 + uid,
  flags: ["Seen"],
  isUnread: false,
  isStarred: true,
  isImportant: false,
  hasAttachments: false,
  isBulk: false,
  isAuto: false,
  ...over,
});

const searchEntry = (uid: number, subject = `S${uid}`): SearchIndexEntry => ({
  accountId: 1,
  folderPath: "INBOX",
  imapUid: uid,
  subject,
  fromAddress: "ann@x.test",
  toAddresses: "a@x.test",
  snippet: null,
  receivedAt: uid,
});

const executes = () => core.calls.filter((c) => c.cmd === "plugin:sql|execute");

describe("bulk upserts", () => {
  it("write 41 summaries in batches of 40 and 1, 101 index entries in 100 and 1", async () => {
    await upsertMessageSummariesBulk(Array.from({ length: 41 }, (_, i) => summary(i + 1)));
    await upsertSearchIndex(Array.from({ length: 101 }, (_, i) => searchEntry(i + 1)));
    expect(executes().map((c) => (c.args.values as unknown[]).length)).toEqual([800, 20, 800, 8]);
    const first = executes()[0].args.query as string;
    expect(first).toContain("($781, $782,");
    expect(first).toContain("$800)");
    const db = await openDatabase();
    expect(await db.select("SELECT count(*) AS n FROM messages")).toEqual([{ n: 41 }]);
    expect(await db.select("SELECT count(*) AS n FROM search_index")).toEqual([{ n: 101 }]);
  });

  it("empty lists run nothing and do not open the store", async () => {
    core.close();
    core = startFakeCore();
    await upsertMessageSummariesBulk([]);
    await upsertSearchIndex([]);
    expect(core.calls).toEqual([]);
  });

  it("the later of two entries for one message in a batch wins", async () => {
    await upsertMessageSummariesBulk([
      summary(5, { subject: "old" }),
      summary(5, { subject: "new" }),
    ]);
    await upsertSearchIndex([searchEntry(5, "old"), searchEntry(5, "new")]);
    const db = await openDatabase();
    expect(await db.select("SELECT subject FROM messages")).toEqual([{ subject: "new" }]);
    expect(await db.select("SELECT subject FROM search_index")).toEqual([{ subject: "new" }]);
  });

  it("keep bodies and stored ids that a new summary lacks; Cc and Bcc take NULL", async () => {
    await upsertMessageSummariesBulk([summary(9)]);
    await setMessageBody(1, 9, "<p>hi</p>", "hi", '[{"index":0}]');
    await upsertMessageSummariesBulk([
      summary(9, {
        messageIdHeader: undefined,
        inReplyTo: null,
        referencesHeader: undefined,
        ccAddresses: undefined,
        bccAddresses: null,
        flags: [],
        isUnread: true,
      }),
    ]);
    const [row] = await listCachedMessages(1);
    expect(row).toMatchObject({
      message_id_header: "<9@x.test>",
      in_reply_to: "<parent@x.test>",
      references_header: "<root@x.test> <parent@x.test>",
      cc_addresses: null,
      bcc_addresses: null,
      html_body: "<p>hi</p>",
      text_body: "hi",
      attachments_json: '[{"index":0}]',
      flags: "[]",
      is_unread: 1,
      is_starred: 1,
    });
    expect(row.body_fetched_at).toBeGreaterThan(0);
    expect(await getMessageBody(1, 9)).toEqual({
      html: "<p>hi</p>",
      text: "hi",
      attachments: '[{"index":0}]',
    });
  });

  it("the search index keeps its body text and first index time", async () => {
    await upsertSearchIndex([searchEntry(3)]);
    await setSearchIndexBody(1, "INBOX", 3, "the quarterly numbers");
    const db = await openDatabase();
    await db.execute("UPDATE search_index SET indexed_at = 1");
    await upsertSearchIndex([searchEntry(3, "Renamed")]);
    expect(await db.select("SELECT subject, text_body, indexed_at FROM search_index")).toEqual([
      { subject: "Renamed", text_body: "the quarterly numbers", indexed_at: 1 },
    ]);
    expect(
      await db.select("SELECT rowid FROM search_fts WHERE search_fts MATCH $1", ['"ARTERLY"']),
    ).toEqual([{ rowid: 1 }]);
  });
});

describe("single messages", () => {
  it("list newest first, then by UID, with a limit", async () => {
    await upsertMessageSummariesBulk([
      summary(1, { receivedAt: 10 }),
      summary(2, { receivedAt: 30 }),
      summary(3, { receivedAt: 30 }),
      summary(4, { receivedAt: 20 }),
    ]);
    expect((await listCachedMessages(1, 3)).map((m) => m.imap_uid)).toEqual([3, 2, 4]);
    await deleteCachedMessage(1, 3);
    expect((await listCachedMessages(1)).map((m) => m.imap_uid)).toEqual([2, 4, 1]);
  });

  it("flag columns change only as given; a present null sets 0", async () => {
    await upsertMessageSummariesBulk([summary(1, { isUnread: true, isImportant: true })]);
    core.calls.length = 0;
    await setMessageFlagColumns(1, 1, {});
    expect(core.calls).toEqual([]);
    await setMessageFlagColumns(1, 1, { isStarred: false, isImportant: null });
    expect(executes()[0].args.query).toBe(
      "UPDATE messages SET is_starred = $1, is_important = $2 WHERE folder_id = $3 AND imap_uid = $4",
    );
    await setMessageFlags(1, 1, ["Seen", "$Snoozed"]);
    const [row] = await listCachedMessages(1);
    expect(row).toMatchObject({
      is_unread: 1,
      is_starred: 0,
      is_important: 0,
      flags: '["Seen","$Snoozed"]',
    });
  });

  it("a row whose body was never stored has no cached body", async () => {
    await upsertMessageSummariesBulk([summary(1)]);
    expect(await getMessageBody(1, 1)).toBeNull();
    expect(await getMessageBody(1, 99)).toBeNull();
  });
});

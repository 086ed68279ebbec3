// Folders, drafts, rules, the sent log and scheduled sends on the real schema.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { openDatabase } from "../db";
import { startFakeCore, type FakeCore } from "../testing/sqliteCore";
import { deleteDraft, findLatestDraft, insertDraft, updateDraft } from "./drafts";
import { listFolders, pruneFolders, upsertFolder } from "./folders";
import { listCachedMessages, upsertMessageSummariesBulk } from "./messages";
import {
  deleteScheduledSend,
  insertScheduledSend,
  insertSentLog,
  listDueScheduledSends,
  listScheduledSends,
} from "./outgoing";
import type { DraftInput } from "./records";
import { deleteRule, listRules, saveRule } from "./rules";

let core: FakeCore;
beforeEach(async () => {
  core = startFakeCore();
  const db = await openDatabase();
  for (const email of ["a@x.test", "b@x.test"]) {
    await db.execute(
      "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc) VALUES ($1, 'h', 993, 'ssl', 'x')",
      [email],
    );
  }
});
afterEach(() => core.close());

describe("folders", () => {
  it("upsert answers the id, keeps a stored UID validity and never touches the counts", async () => {
    const input = {
      accountId: 1,
      path: "INBOX",
      name: "Inbox",
      delimiter: "/",
      specialUse: "inbox",
    };
    const id = await upsertFolder({ ...input, uidValidity: 77 });
    const db = await openDatabase();
    await db.execute("UPDATE folders SET unread_count = 4, last_uid = 9");
    expect(await upsertFolder({ ...input, name: "In", delimiter: null })).toBe(id);
    expect(await listFolders(1)).toEqual([
      {
        ...{ id, account_id: 1, path: "INBOX", name: "In", delimiter: null, special_use: "inbox" },
        uid_validity: 77,
        last_uid: 9,
        unread_count: 4,
        total_count: 0,
      },
    ]);
  });

  it("prune keeps the listed paths; an empty list deletes every folder and its messages", async () => {
    for (const path of ["INBOX", "Sent", "Old"]) {
      await upsertFolder({ accountId: 1, path, name: path, delimiter: "/", specialUse: null });
    }
    await upsertFolder({
      accountId: 2,
      path: "Old",
      name: "Old",
      delimiter: "/",
      specialUse: null,
    });
    await pruneFolders(1, ["INBOX", "Sent"]);
    expect((await listFolders(1)).map((f) => f.path).sort()).toEqual(["INBOX", "Sent"]);
    await upsertMessageSummariesBulk([
      {
        accountId: 1,
        folderId: 1,
        imapUid: 1,
        fromAddress: null,
        toAddresses: null,
        subject: null,
        snippet: null,
        receivedAt: null,
        flags: [],
        isUnread: true,
        isStarred: false,
        isImportant: false,
        hasAttachments: false,
        isBulk: false,
        isAuto: false,
      },
    ]);
    await pruneFolders(1, []);
    expect(await listFolders(1)).toEqual([]);
    expect(await listCachedMessages(1)).toEqual([]);
    expect((await listFolders(2)).map((f) => f.path)).toEqual(["Old"]);
  });

  it("rejects when the row is missing after the upsert", async () => {
    core.handlers.set("plugin:sql|select", () => []);
    await expect(
      upsertFolder({ accountId: 1, path: "X", name: "X", delimiter: null, specialUse: null }),
    ).rejects.toThrow("upsertFolder: row missing after insert");
  });
});

const draft = (over: Partial<DraftInput> = {}): DraftInput => ({
  accountId: 1,
  mode: "reply",
  replyUid: 0,
  to: "b@x.test",
  cc: "",
  bcc: "",
  subject: "Re: hi",
  htmlBody: "<p>x</p>",
  textBody: "",
  ...over,
});

describe("drafts", () => {
  it("are found by account, kind and reply uid; 0 is a uid, null is none", async () => {
    const zero = await insertDraft(draft());
    const none = await insertDraft(draft({ replyUid: null, subject: "none" }));
    expect((await findLatestDraft(1, "reply", 0))!.id).toBe(zero);
    expect((await findLatestDraft(1, "reply"))!.id).toBe(none);
    expect((await findLatestDraft(1, "reply", null))!.id).toBe(none);
    expect(await findLatestDraft(2, "reply", 0)).toBeNull();
    expect(await findLatestDraft(1, "forward", 0)).toBeNull();
  });

  it("store empty texts as NULL and keep account, kind and uid on update", async () => {
    const id = await insertDraft(draft());
    await updateDraft(id, draft({ accountId: 2, mode: "new", replyUid: 5, to: "", textBody: "t" }));
    expect(await findLatestDraft(1, "reply", 0)).toMatchObject({
      id,
      account_id: 1,
      mode: "reply",
      reply_uid: 0,
      to_addresses: null,
      cc_addresses: null,
      subject: "Re: hi",
      text_body: "t",
    });
    await deleteDraft(id);
    expect(await findLatestDraft(1, "reply", 0)).toBeNull();
  });
});

describe("rules", () => {
  const rule = (name: string, accountId: number | null, sortOrder: number) => ({
    accountId,
    name,
    enabled: true,
    sortOrder,
    conditionsJson: "[]",
    actionsJson: "[]",
  });

  it("an account's list merges its rules with the rules for every account", async () => {
    await saveRule(rule("all-late", null, 2));
    await saveRule(rule("mine", 1, 1));
    await saveRule(rule("other", 2, 0));
    await saveRule(rule("all-early", null, 1));
    expect((await listRules(1)).map((r) => r.name)).toEqual(["mine", "all-early", "all-late"]);
    expect((await listRules()).map((r) => r.name)).toEqual([
      "other",
      "mine",
      "all-early",
      "all-late",
    ]);
  });

  it("saving with an id updates; a missing id changes nothing and answers that id", async () => {
    const id = await saveRule(rule("r", 1, 0));
    expect(await saveRule({ ...rule("renamed", null, 3), id, enabled: false })).toBe(id);
    expect(await listRules()).toMatchObject([
      { id, name: "renamed", account_id: null, enabled: 0 },
    ]);
    expect(await saveRule({ ...rule("ghost", 1, 0), id: 99 })).toBe(99);
    expect(await listRules()).toHaveLength(1);
    await deleteRule(id);
    expect(await listRules()).toEqual([]);
  });
});

describe("sent log and scheduled sends", () => {
  it("records a send with 1/0 for the Sent copy", async () => {
    const id = await insertSentLog({
      accountId: 9,
      providerMessageId: "<m@x>",
      mode: "new",
      replyUid: null,
      fromAddress: "a@x.test",
      toAddresses: "b@x.test",
      ccAddresses: null,
      bccAddresses: null,
      subject: "s",
      htmlBody: null,
      textBody: "t",
      attachmentsJson: "[]",
      imapAppended: true,
      sentAt: 1700000000,
    });
    const db = await openDatabase();
    expect(
      await db.select("SELECT account_id, imap_appended, sent_at FROM sent_log WHERE id = $1", [
        id,
      ]),
    ).toEqual([{ account_id: 9, imap_appended: 1, sent_at: 1700000000 }]);
  });

  it("lists the queue by due time and the due ones up to now", async () => {
    const queued = (scheduledAt: number) => ({
      accountId: 1,
      payloadJson: '{"to":["b@x.test"]}',
      mode: "new",
      replyUid: null,
      draftId: 3,
      scheduledAt,
    });
    const late = await insertScheduledSend(queued(300));
    const early = await insertScheduledSend(queued(100));
    const now = await insertScheduledSend(queued(200));
    expect((await listScheduledSends()).map((s) => s.id)).toEqual([early, now, late]);
    expect((await listDueScheduledSends(200)).map((s) => s.id)).toEqual([early, now]);
    expect((await listScheduledSends())[0]).toMatchObject({
      payload_json: '{"to":["b@x.test"]}',
      draft_id: 3,
    });
    await deleteScheduledSend(early);
    expect((await listDueScheduledSends(200)).map((s) => s.id)).toEqual([now]);
  });
});

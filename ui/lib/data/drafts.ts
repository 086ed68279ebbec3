// Statements on `drafts`: a draft is found again by account, compose kind and the conversation
// it answers.
import { openDatabase } from "../db";
import type { Draft, DraftInput } from "./records";

const DRAFT_COLUMNS =
  "id, account_id, mode, reply_uid, to_addresses, cc_addresses, bcc_addresses, subject, " +
  "html_body, text_body, updated_at";

const orNull = (text: string): string | null => (text === "" ? null : text);

const draftTexts = (d: DraftInput) =>
  [d.to, d.cc, d.bcc, d.subject, d.htmlBody, d.textBody].map(orNull);

export async function findLatestDraft(
  accountId: number,
  mode: string,
  replyUid?: number | null,
): Promise<Draft | null> {
  const db = await openDatabase();
  const none = replyUid === null || replyUid === undefined;
  const rows = await db.select<Draft>(
    `SELECT ${DRAFT_COLUMNS} FROM drafts WHERE account_id = $1 AND mode = $2 AND ` +
      (none ? "reply_uid IS NULL" : "reply_uid = $3") +
      " ORDER BY updated_at DESC LIMIT 1",
    none ? [accountId, mode] : [accountId, mode, replyUid],
  );
  return rows[0] ?? null;
}

export async function insertDraft(input: DraftInput): Promise<number> {
  const db = await openDatabase();
  const result = await db.execute(
    "INSERT INTO drafts (account_id, mode, reply_uid, to_addresses, cc_addresses, " +
      "bcc_addresses, subject, html_body, text_body, updated_at) " +
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, unixepoch())",
    [input.accountId, input.mode, input.replyUid, ...draftTexts(input)],
  );
  return Number(result.lastInsertId);
}

// Account, kind and reply uid stay as they were saved first.
export async function updateDraft(id: number, input: DraftInput): Promise<void> {
  const db = await openDatabase();
  await db.execute(
    "UPDATE drafts SET to_addresses = $1, cc_addresses = $2, bcc_addresses = $3, subject = $4, " +
      "html_body = $5, text_body = $6, updated_at = unixepoch() WHERE id = $7",
    [...draftTexts(input), id],
  );
}

export async function deleteDraft(id: number): Promise<void> {
  const db = await openDatabase();
  await db.execute("DELETE FROM drafts WHERE id = $1", [id]);
}

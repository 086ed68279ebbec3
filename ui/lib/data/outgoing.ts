// The sent log and the queue of scheduled sends.
import { openDatabase } from "../db";
import type { ScheduledSend, ScheduledSendInput, SentLogEntry } from "./records";

export async function insertSentLog(e: SentLogEntry): Promise<number> {
  const db = await openDatabase();
  const result = await db.execute(
    "INSERT INTO sent_log (account_id, provider_message_id, mode, reply_uid, from_address, " +
      "to_addresses, cc_addresses, bcc_addresses, subject, html_body, text_body, " +
      "attachments_json, imap_appended, sent_at) " +
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
    [
      e.accountId,
      e.providerMessageId,
      e.mode,
      e.replyUid,
      e.fromAddress,
      e.toAddresses,
      e.ccAddresses,
      e.bccAddresses,
      e.subject,
      e.htmlBody,
      e.textBody,
      e.attachmentsJson,
      e.imapAppended,
      e.sentAt,
    ],
  );
  return Number(result.lastInsertId);
}

export async function insertScheduledSend(input: ScheduledSendInput): Promise<number> {
  const db = await openDatabase();
  const result = await db.execute(
    "INSERT INTO scheduled_sends (account_id, payload_json, mode, reply_uid, draft_id, " +
      "scheduled_at) VALUES ($1, $2, $3, $4, $5, $6)",
    [
      input.accountId,
      input.payloadJson,
      input.mode,
      input.replyUid,
      input.draftId,
      input.scheduledAt,
    ],
  );
  return Number(result.lastInsertId);
}

export async function listScheduledSends(): Promise<ScheduledSend[]> {
  const db = await openDatabase();
  return db.select<ScheduledSend>("SELECT * FROM scheduled_sends ORDER BY scheduled_at ASC");
}

export async function listDueScheduledSends(now: number): Promise<ScheduledSend[]> {
  const db = await openDatabase();
  return db.select<ScheduledSend>(
    "SELECT * FROM scheduled_sends WHERE scheduled_at <= $1 ORDER BY scheduled_at ASC",
    [now],
  );
}

export async function deleteScheduledSend(id: number): Promise<void> {
  const db = await openDatabase();
  await db.execute("DELETE FROM scheduled_sends WHERE id = $1", [id]);
}

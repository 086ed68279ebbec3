// Statements on `messages` (the cache of summaries and bodies) and `search_index`.
import { openDatabase, type SqlValue } from "../db";
import { runBulkUpsert, type BulkUpsert } from "./bulkUpsert";
import type { MessageCacheEntry, MessageRow, SearchIndexEntry } from "./records";

const SUMMARY_UPSERT: BulkUpsert<MessageCacheEntry> = {
  insert:
    "INSERT INTO messages (account_id, folder_id, imap_uid, message_id_header, in_reply_to, " +
    "references_header, from_address, to_addresses, cc_addresses, bcc_addresses, subject, " +
    "snippet, received_at, flags, is_unread, is_starred, is_important, has_attachments, " +
    "is_bulk, is_auto)",
  // Bodies, attachments, body time and thread are never touched by a summary.
  onConflict:
    "ON CONFLICT (account_id, folder_id, imap_uid) DO UPDATE SET " +
    "message_id_header = COALESCE(excluded.message_id_header, messages.message_id_header), " +
    "in_reply_to = COALESCE(excluded.in_reply_to, messages.in_reply_to), " +
    "references_header = COALESCE(excluded.references_header, messages.references_header), " +
    "from_address = excluded.from_address, to_addresses = excluded.to_addresses, " +
    "cc_addresses = excluded.cc_addresses, bcc_addresses = excluded.bcc_addresses, " +
    "subject = excluded.subject, snippet = excluded.snippet, " +
    "received_at = excluded.received_at, flags = excluded.flags, " +
    "is_unread = excluded.is_unread, is_starred = excluded.is_starred, " +
    "is_important = excluded.is_important, has_attachments = excluded.has_attachments, " +
    "is_bulk = excluded.is_bulk, is_auto = excluded.is_auto",
  columns: 20,
  batchSize: 40,
  values: (e) => [
    e.accountId,
    e.folderId,
    e.imapUid,
    e.messageIdHeader,
    e.inReplyTo,
    e.referencesHeader,
    e.fromAddress,
    e.toAddresses,
    e.ccAddresses,
    e.bccAddresses,
    e.subject,
    e.snippet,
    e.receivedAt,
    e.flags,
    e.isUnread,
    e.isStarred,
    e.isImportant,
    e.hasAttachments,
    e.isBulk,
    e.isAuto,
  ],
};

const SEARCH_UPSERT: BulkUpsert<SearchIndexEntry> = {
  insert:
    "INSERT INTO search_index (account_id, folder_path, imap_uid, subject, from_address, " +
    "to_addresses, snippet, received_at)",
  onConflict:
    "ON CONFLICT (account_id, folder_path, imap_uid) DO UPDATE SET subject = excluded.subject, " +
    "from_address = excluded.from_address, to_addresses = excluded.to_addresses, " +
    "snippet = excluded.snippet, received_at = excluded.received_at",
  columns: 8,
  batchSize: 100,
  values: (e) => [
    e.accountId,
    e.folderPath,
    e.imapUid,
    e.subject,
    e.fromAddress,
    e.toAddresses,
    e.snippet,
    e.receivedAt,
  ],
};

export async function upsertMessageSummariesBulk(entries: MessageCacheEntry[]): Promise<void> {
  if (entries.length === 0) return;
  await runBulkUpsert(await openDatabase(), SUMMARY_UPSERT, entries);
}

export async function upsertSearchIndex(entries: SearchIndexEntry[]): Promise<void> {
  if (entries.length === 0) return;
  await runBulkUpsert(await openDatabase(), SEARCH_UPSERT, entries);
}

export async function listCachedMessages(folderId: number, limit = 50): Promise<MessageRow[]> {
  const db = await openDatabase();
  return db.select<MessageRow>(
    "SELECT * FROM messages WHERE folder_id = $1 ORDER BY received_at DESC, imap_uid DESC LIMIT $2",
    [folderId, limit],
  );
}

export async function deleteCachedMessage(folderId: number, uid: number): Promise<void> {
  const db = await openDatabase();
  await db.execute("DELETE FROM messages WHERE folder_id = $1 AND imap_uid = $2", [folderId, uid]);
}

export interface FlagColumnChanges {
  isUnread?: boolean | null;
  isStarred?: boolean | null;
  isImportant?: boolean | null;
}

const FLAG_COLUMNS: [keyof FlagColumnChanges, string][] = [
  ["isUnread", "is_unread"],
  ["isStarred", "is_starred"],
  ["isImportant", "is_important"],
];

// Sets the present columns only; a present null sets 0; none present runs nothing.
export async function setMessageFlagColumns(
  folderId: number,
  uid: number,
  changes: FlagColumnChanges,
): Promise<void> {
  const sets: string[] = [];
  const values: SqlValue[] = [];
  for (const [key, column] of FLAG_COLUMNS) {
    if (!(key in changes)) continue;
    values.push(changes[key] ? 1 : 0);
    sets.push(`${column} = $${values.length}`);
  }
  if (sets.length === 0) return;
  const db = await openDatabase();
  const n = values.length;
  await db.execute(
    `UPDATE messages SET ${sets.join(", ")} WHERE folder_id = $${n + 1} AND imap_uid = $${n + 2}`,
    [...values, folderId, uid],
  );
}

export async function setMessageFlags(folderId: number, uid: number, flags: string[]) {
  const db = await openDatabase();
  await db.execute("UPDATE messages SET flags = $1 WHERE folder_id = $2 AND imap_uid = $3", [
    flags,
    folderId,
    uid,
  ]);
}

export interface CachedBody {
  html: string | null;
  text: string | null;
  attachments: string | null;
}

export async function getMessageBody(folderId: number, uid: number): Promise<CachedBody | null> {
  const db = await openDatabase();
  const rows = await db.select<CachedBody>(
    "SELECT html_body AS html, text_body AS text, attachments_json AS attachments FROM messages " +
      "WHERE folder_id = $1 AND imap_uid = $2 AND body_fetched_at IS NOT NULL",
    [folderId, uid],
  );
  return rows[0] ?? null;
}

export async function setMessageBody(
  folderId: number,
  uid: number,
  html: string | null,
  text: string | null,
  attachmentsJson: string | null,
): Promise<void> {
  const db = await openDatabase();
  await db.execute(
    "UPDATE messages SET html_body = $1, text_body = $2, attachments_json = $3, " +
      "body_fetched_at = unixepoch() WHERE folder_id = $4 AND imap_uid = $5",
    [html, text, attachmentsJson, folderId, uid],
  );
}

export async function setSearchIndexBody(
  accountId: number,
  folderPath: string,
  uid: number,
  text: string | null,
): Promise<void> {
  const db = await openDatabase();
  await db.execute(
    "UPDATE search_index SET text_body = $4 WHERE account_id = $1 AND folder_path = $2 " +
      "AND imap_uid = $3",
    [accountId, folderPath, uid, text],
  );
}

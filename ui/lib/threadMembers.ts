// The cached list data of a conversation's messages, for the reading pane's cards.
import { openDatabase } from "./db";

export interface MemberSummary {
  uid: number;
  fromAddress: string | null;
  snippet: string | null;
  receivedAt: number | null;
  isUnread: boolean;
}

interface MemberRow {
  uid: number;
  fromAddress: string | null;
  snippet: string | null;
  receivedAt: number | null;
  isUnread: number;
}

export async function loadThreadMemberSummaries(
  folderId: number,
  uids: readonly number[],
): Promise<Map<number, MemberSummary>> {
  const out = new Map<number, MemberSummary>();
  if (folderId <= 0 || uids.length === 0) return out;
  const marks = uids.map((_, i) => `$${i + 2}`).join(", ");
  const db = await openDatabase();
  const rows = await db.select<MemberRow>(
    "SELECT imap_uid AS uid, from_address AS fromAddress, snippet, received_at AS receivedAt, " +
      `is_unread AS isUnread FROM messages WHERE folder_id = $1 AND imap_uid IN (${marks})`,
    [folderId, ...uids],
  );
  for (const r of rows) out.set(r.uid, { ...r, isUnread: r.isUnread === 1 });
  return out;
}

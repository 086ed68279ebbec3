// Statements on `folders`.
import { openDatabase } from "../db";
import type { FolderInput, FolderRow } from "./records";

const FOLDER_COLUMNS =
  "id, account_id, path, name, delimiter, special_use, uid_validity, last_uid, unread_count, " +
  "total_count";

export async function listFolders(accountId: number): Promise<FolderRow[]> {
  const db = await openDatabase();
  return db.select<FolderRow>(`SELECT ${FOLDER_COLUMNS} FROM folders WHERE account_id = $1`, [
    accountId,
  ]);
}

// Keeps a stored UID validity when the input has none; never touches the counts or last_uid.
export async function upsertFolder(input: FolderInput): Promise<number> {
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO folders (account_id, path, name, delimiter, special_use, uid_validity) " +
      "VALUES ($1, $2, $3, $4, $5, $6) " +
      "ON CONFLICT (account_id, path) DO UPDATE SET name = excluded.name, " +
      "delimiter = excluded.delimiter, special_use = excluded.special_use, " +
      "uid_validity = COALESCE(excluded.uid_validity, folders.uid_validity)",
    [input.accountId, input.path, input.name, input.delimiter, input.specialUse, input.uidValidity],
  );
  const rows = await db.select<{ id: number }>(
    "SELECT id FROM folders WHERE account_id = $1 AND path = $2",
    [input.accountId, input.path],
  );
  if (!rows[0]) throw new Error("upsertFolder: row missing after insert");
  return rows[0].id;
}

// Deletes the account's folders whose path is not listed; an empty list deletes them all.
export async function pruneFolders(accountId: number, paths: string[]): Promise<void> {
  const db = await openDatabase();
  if (paths.length === 0) {
    await db.execute("DELETE FROM folders WHERE account_id = $1", [accountId]);
    return;
  }
  const params = paths.map((_, i) => `$${i + 2}`).join(", ");
  await db.execute(`DELETE FROM folders WHERE account_id = $1 AND path NOT IN (${params})`, [
    accountId,
    ...paths,
  ]);
}

// Reading and writing rows of the `settings` table.
import { openDatabase } from "./db";

// Every requested key, with its stored text or null.
export async function getSettings(keys: string[]): Promise<Record<string, string | null>> {
  const out: Record<string, string | null> = {};
  if (keys.length === 0) return out;
  const db = await openDatabase();
  const params = keys.map((_, i) => `$${i + 1}`).join(", ");
  const rows = await db.select<{ key: string; value: string | null }>(
    `SELECT key, value FROM settings WHERE key IN (${params})`,
    keys,
  );
  for (const key of keys) out[key] = null;
  for (const row of rows) out[row.key] = row.value;
  return out;
}

export async function setSetting(key: string, value: string): Promise<void> {
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO settings (key, value, updated_at) VALUES ($1, $2, unixepoch()) " +
      "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = unixepoch()",
    [key, value],
  );
}

// Writes in the background; a failed write leaves the table as it was.
export function persistSetting(key: string, value: string): void {
  setSetting(key, value).catch(() => {});
}

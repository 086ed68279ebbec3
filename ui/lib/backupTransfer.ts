// The pure side of the backup dialogs: the export checks and toast, reading a backup's
// plaintext, matching its entries to existing accounts and running the chosen actions.
import type { DialogFilter } from "./shellPlugins";

export const BACKUP_FILE_NAME = "ostrel-accounts.ostrel";
export const BACKUP_FILTER: DialogFilter = { name: "Ostrel backup", extensions: ["ostrel"] };

// Length in UTF-16 code units, as the page's strings count it.
export function exportValidationError(
  tickedCount: number,
  password: string,
  confirmation: string,
): string | null {
  if (tickedCount === 0) return "Pick at least one account.";
  if (password.length < 8) return "Password must be at least 8 characters.";
  if (confirmation !== password) return "Passwords don't match.";
  return null;
}

export const exportToastText = (count: number): string =>
  `Exported ${count} account${count > 1 ? "s" : ""}`;

export function importValidationError(path: string | null, password: string): string | null {
  if (!path) return "Pick a backup file first.";
  if (!password) return "Enter the backup password.";
  return null;
}

// A backup entry as far as import reads it; the rest goes to the store unchecked.
export interface BackupEntry {
  email: string;
}

// The unsealed plaintext: a JSON object with version 1 and a list of accounts.
export function parseBackupPlaintext(text: string): BackupEntry[] {
  const doc: unknown = JSON.parse(text);
  if (typeof doc !== "object" || doc === null || Array.isArray(doc))
    throw new Error("backup is not a JSON object");
  const { version, accounts } = doc as { version?: unknown; accounts?: unknown };
  if (version !== 1) throw new Error(`Unsupported backup version: ${String(version)}`);
  if (!Array.isArray(accounts)) throw new Error("backup has no accounts list");
  return accounts as BackupEntry[];
}

export type ImportAction = "create" | "skip" | "overwrite" | "duplicate";

export const IMPORT_ACTION_LABELS: Readonly<Record<ImportAction, string>> = {
  create: "Import",
  skip: "Skip",
  overwrite: "Overwrite",
  duplicate: "Add as new",
};

export interface ImportRow<E extends BackupEntry = BackupEntry> {
  entry: E;
  conflictId: number | null;
  action: ImportAction;
}

export interface ExistingAccount {
  id: number;
  email: string;
}

const lower = (s: string) => String(s).toLowerCase();

// Entries in file order; an address already here (ignoring case) is skipped unless the user
// chooses otherwise. Of two existing addresses equal ignoring case, the later one is matched.
export function buildImportRows<E extends BackupEntry>(
  entries: readonly E[],
  existing: readonly ExistingAccount[],
): ImportRow<E>[] {
  const idByAddress = new Map(existing.map((a) => [lower(a.email), a.id]));
  return entries.map((entry) => {
    const conflictId = idByAddress.get(lower(entry.email)) ?? null;
    return { entry, conflictId, action: conflictId === null ? "create" : "skip" };
  });
}

export function actionsOffered(row: ImportRow): ImportAction[] {
  return row.conflictId === null ? ["create", "skip"] : ["skip", "overwrite", "duplicate"];
}

// local+N@domain for the first N from 2 to 99 free among the existing accounts, else
// local+copy@domain. An address without "@" is returned as it is.
export function duplicateAddress(address: string, existing: readonly ExistingAccount[]): string {
  const at = address.indexOf("@");
  if (at < 0) return address;
  const local = address.slice(0, at);
  const rest = address.slice(at);
  const taken = new Set(existing.map((a) => lower(a.email)));
  for (let n = 2; n <= 99; n++) {
    const candidate = `${local}+${n}${rest}`;
    if (!taken.has(lower(candidate))) return candidate;
  }
  return `${local}+copy${rest}`;
}

export interface ImportCounts {
  imported: number;
  skipped: number;
  failed: number;
}

export interface ImportStore<E, I extends { email: string }> {
  inputFromEntry(entry: E): I;
  insertAccount(input: I): Promise<unknown>;
  updateAccount(id: number, input: I): Promise<unknown>;
}

// One row after another in file order; a failed row is counted and reported, and the run goes
// on. Derived addresses look only at the accounts that existed when the dialog opened.
export async function runImport<E extends BackupEntry, I extends { email: string }>(
  rows: readonly ImportRow<E>[],
  existing: readonly ExistingAccount[],
  store: ImportStore<E, I>,
): Promise<ImportCounts> {
  const counts: ImportCounts = { imported: 0, skipped: 0, failed: 0 };
  for (const row of rows) {
    if (row.action === "skip") {
      counts.skipped++;
      continue;
    }
    try {
      const input = store.inputFromEntry(row.entry);
      if (row.action === "overwrite") {
        if (row.conflictId === null) throw new Error("no existing account to overwrite");
        await store.updateAccount(row.conflictId, input);
      } else if (row.action === "duplicate") {
        await store.insertAccount({ ...input, email: duplicateAddress(row.entry.email, existing) });
      } else {
        await store.insertAccount(input);
      }
      counts.imported++;
    } catch (error) {
      console.error("import row failed:", error);
      counts.failed++;
    }
  }
  return counts;
}

export function importToastText({ imported, skipped, failed }: ImportCounts): string {
  const parts = [
    imported && `${imported} imported`,
    skipped && `${skipped} skipped`,
    failed && `${failed} failed`,
  ].filter(Boolean);
  return parts.length ? parts.join(", ") : "Done";
}

// Statements on `accounts`, and the secret steps that go with them.
import {
  accountSecretsFromRow,
  deleteAccountSecrets,
  KEYCHAIN_MARKER,
  replaceAccountSecrets,
  secretColumnsFor,
  storeNewAccountSecrets,
  type AccountSecrets,
  type SecretColumn,
  type SecretColumns,
} from "../accountSecrets";
import { openDatabase, type SqlValue } from "../db";
import type { AccountInput, AccountRow } from "./records";

const ACCOUNT_COLUMNS =
  "id, email, display_name, color, imap_host, imap_port, imap_security, imap_username, " +
  "smtp_mode, smtp_host, smtp_port, smtp_security, smtp_username, resend_from_address, " +
  "signature_html, created_at";

const EDITABLE_COLUMNS = [
  "email",
  "display_name",
  "color",
  "imap_host",
  "imap_port",
  "imap_security",
  "imap_username",
  "imap_password_enc",
  "smtp_mode",
  "smtp_host",
  "smtp_port",
  "smtp_security",
  "smtp_username",
  "smtp_password_enc",
  "resend_api_key_enc",
  "resend_from_address",
  "signature_html",
];

const orNull = (text: string | null | undefined): string | null => (text ? text : null);
const trimmedOrNull = (text: string | null | undefined): string | null => orNull(text?.trim());

// $1 … $17 in the order of EDITABLE_COLUMNS.
function accountValues(input: AccountInput): SqlValue[] {
  const { imap, smtp, resend } = input;
  const secrets = secretColumnsFor(input);
  return [
    input.email,
    orNull(input.displayName),
    orNull(input.color),
    imap.host,
    imap.port,
    imap.security,
    orNull(imap.username),
    secrets.imap_password_enc,
    input.sendingMode,
    smtp ? smtp.host : null,
    smtp ? smtp.port : null,
    smtp ? smtp.security : null,
    smtp ? smtp.username : null,
    secrets.smtp_password_enc,
    secrets.resend_api_key_enc,
    resend ? resend.fromAddress : null,
    trimmedOrNull(input.signatureHtml),
  ];
}

export async function listAccounts(): Promise<AccountRow[]> {
  const db = await openDatabase();
  return db.select<AccountRow>(
    `SELECT ${ACCOUNT_COLUMNS} FROM accounts ORDER BY sort_order ASC, id ASC`,
  );
}

export async function getAccount(id: number): Promise<AccountRow | null> {
  const db = await openDatabase();
  const rows = await db.select<AccountRow>(
    `SELECT ${ACCOUNT_COLUMNS} FROM accounts WHERE id = $1`,
    [id],
  );
  return rows[0] ?? null;
}

export async function insertAccount(input: AccountInput): Promise<number> {
  const db = await openDatabase();
  const params = EDITABLE_COLUMNS.map((_, i) => `$${i + 1}`).join(", ");
  const result = await db.execute(
    `INSERT INTO accounts (${EDITABLE_COLUMNS.join(", ")}) VALUES (${params})`,
    accountValues(input),
  );
  const id = Number(result.lastInsertId);
  await storeNewAccountSecrets(id, input);
  return id;
}

export async function updateAccount(id: number, input: AccountInput): Promise<void> {
  const db = await openDatabase();
  const sets = EDITABLE_COLUMNS.map((c, i) => `${c} = $${i + 1}`).join(", ");
  await db.execute(`UPDATE accounts SET ${sets}, updated_at = unixepoch() WHERE id = $18`, [
    ...accountValues(input),
    id,
  ]);
  await replaceAccountSecrets(id, input);
}

export async function updateAccountSignature(id: number, html: string | null): Promise<void> {
  const db = await openDatabase();
  await db.execute(
    "UPDATE accounts SET signature_html = $1, updated_at = unixepoch() WHERE id = $2",
    [trimmedOrNull(html), id],
  );
}

// Positions count from 0; all updates commit together or none.
export async function saveAccountOrder(ids: number[]): Promise<void> {
  if (ids.length === 0) return;
  const db = await openDatabase();
  await db.transaction(async (tx) => {
    for (const [position, id] of ids.entries()) {
      await tx.execute(
        "UPDATE accounts SET sort_order = $1, updated_at = unixepoch() WHERE id = $2",
        [position, id],
      );
    }
  });
}

export async function deleteAccount(id: number): Promise<void> {
  const db = await openDatabase();
  await db.execute("DELETE FROM accounts WHERE id = $1", [id]);
  await deleteAccountSecrets(id);
}

const SECRET_COLUMNS: readonly SecretColumn[] = [
  "imap_password_enc",
  "smtp_password_enc",
  "resend_api_key_enc",
];

// Writes the marker in place of a secret that an older row kept in the clear.
async function markSecretStored(id: number, column: SecretColumn): Promise<void> {
  if (!SECRET_COLUMNS.includes(column)) return;
  const db = await openDatabase();
  await db.execute(`UPDATE accounts SET ${column} = $1 WHERE id = $2`, [KEYCHAIN_MARKER, id]);
}

export async function loadAccountSecrets(id: number): Promise<AccountSecrets> {
  const db = await openDatabase();
  const rows = await db.select<SecretColumns>(
    "SELECT imap_password_enc, smtp_password_enc, resend_api_key_enc FROM accounts WHERE id = $1",
    [id],
  );
  return accountSecretsFromRow(id, rows[0], markSecretStored);
}

export interface AccountsBackup {
  version: 1;
  exportedAt: number;
  accounts: AccountInput[];
}

function backupEntry(row: AccountRow, secrets: AccountSecrets): AccountInput {
  const entry: AccountInput = {
    email: row.email,
    displayName: row.display_name ?? "",
    color: row.color ?? "",
    imap: {
      host: row.imap_host,
      port: row.imap_port,
      security: row.imap_security,
      username: row.imap_username ?? row.email,
      password: secrets.imapPassword,
    },
    sendingMode: row.smtp_mode,
  };
  if (row.smtp_mode === "smtp" && row.smtp_host && row.smtp_port && row.smtp_security) {
    entry.smtp = {
      host: row.smtp_host,
      port: row.smtp_port,
      security: row.smtp_security,
      username: row.smtp_username ?? row.email,
      password: secrets.smtpPassword ?? "",
    };
  }
  if (row.smtp_mode === "resend") {
    entry.resend = {
      apiKey: secrets.resendApiKey ?? "",
      fromAddress: row.resend_from_address ?? "",
    };
  }
  if (row.signature_html) entry.signatureHtml = row.signature_html;
  return entry;
}

export async function buildAccountsExport(ids: number[]): Promise<AccountsBackup> {
  const wanted = new Set(ids);
  const accounts: AccountInput[] = [];
  for (const row of await listAccounts()) {
    if (!wanted.has(row.id)) continue;
    accounts.push(backupEntry(row, await loadAccountSecrets(row.id)));
  }
  return { version: 1, exportedAt: Math.floor(Date.now() / 1000), accounts };
}

export function accountInputFromBackup(entry: AccountInput): AccountInput {
  const { email, displayName, color, imap, sendingMode, smtp, resend, signatureHtml } = entry;
  return { email, displayName, color, imap, sendingMode, smtp, resend, signatureHtml };
}

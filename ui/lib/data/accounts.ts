// Statements on `accounts`, and the secret steps that go with them.
import { api } from "../api";
import {
  imapSecretKey,
  resendSecretKey,
  resolveSecret,
  secretColumnValue,
  smtpSecretKey,
  storeSecret,
} from "../accountSecrets";
import { openDatabase, type SqlValue } from "../db";
import type { AccountInput, AccountRow, AccountSecrets } from "./records";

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
  return [
    input.email,
    orNull(input.displayName),
    orNull(input.color),
    imap.host,
    imap.port,
    imap.security,
    orNull(imap.username),
    secretColumnValue(imap.password),
    input.sendingMode,
    smtp ? smtp.host : null,
    smtp ? smtp.port : null,
    smtp ? smtp.security : null,
    smtp ? smtp.username : null,
    smtp ? secretColumnValue(smtp.password) : null,
    resend ? secretColumnValue(resend.apiKey) : null,
    resend ? resend.fromAddress : null,
    trimmedOrNull(input.signatureHtml),
  ];
}

// Writes the secrets of the input under the account's keys; on update an absent block deletes
// its secret.
async function writeSecrets(id: number, input: AccountInput, isUpdate: boolean): Promise<void> {
  await storeSecret(imapSecretKey(id), input.imap.password);
  if (input.smtp) await storeSecret(smtpSecretKey(id), input.smtp.password);
  else if (isUpdate) await api.secretsDelete(smtpSecretKey(id)).catch(() => {});
  if (input.resend) await storeSecret(resendSecretKey(id), input.resend.apiKey);
  else if (isUpdate) await api.secretsDelete(resendSecretKey(id)).catch(() => {});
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
  await writeSecrets(id, input, false);
  return id;
}

export async function updateAccount(id: number, input: AccountInput): Promise<void> {
  const db = await openDatabase();
  const sets = EDITABLE_COLUMNS.map((c, i) => `${c} = $${i + 1}`).join(", ");
  await db.execute(`UPDATE accounts SET ${sets}, updated_at = unixepoch() WHERE id = $18`, [
    ...accountValues(input),
    id,
  ]);
  await writeSecrets(id, input, true);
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
  for (const key of [imapSecretKey(id), smtpSecretKey(id), resendSecretKey(id)]) {
    await api.secretsDelete(key).catch(() => {});
  }
}

interface SecretColumns {
  imap_password_enc: string | null;
  smtp_password_enc: string | null;
  resend_api_key_enc: string | null;
}

export async function loadAccountSecrets(id: number): Promise<AccountSecrets> {
  const db = await openDatabase();
  const rows = await db.select<SecretColumns>(
    "SELECT imap_password_enc, smtp_password_enc, resend_api_key_enc FROM accounts WHERE id = $1",
    [id],
  );
  const row = rows[0];
  if (!row) throw new Error(`account ${id} not found`);
  return {
    imapPassword: await resolveSecret(imapSecretKey(id), row.imap_password_enc),
    smtpPassword: row.smtp_password_enc
      ? await resolveSecret(smtpSecretKey(id), row.smtp_password_enc)
      : null,
    resendApiKey: row.resend_api_key_enc
      ? await resolveSecret(resendSecretKey(id), row.resend_api_key_enc)
      : null,
  };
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

// Account secrets live in the OS credential store; the account row only says so with a marker.
// The data layer's account functions call these around their SQL statements.
import { api } from "./api";

export const KEYCHAIN_MARKER = "__keychain__";

export const imapSecretKey = (id: number): string => `imap.${id}`;
export const smtpSecretKey = (id: number): string => `smtp.${id}`;
export const resendSecretKey = (id: number): string => `resend.${id}`;

export type SecretColumn = "imap_password_enc" | "smtp_password_enc" | "resend_api_key_enc";

// The three secret columns of an `accounts` row as SELECTed.
export type SecretColumns = Record<SecretColumn, string | null>;

export interface AccountSecrets {
  imapPassword: string;
  smtpPassword: string | null;
  resendApiKey: string | null;
}

// The parts of an account input that carry secrets; a block that is absent or null is none.
export interface AccountSecretsInput {
  imap: { password: string };
  smtp?: { password: string } | null;
  resend?: { apiKey: string } | null;
}

// Writes the marker into one secret column of the account's row (the data layer's UPDATE).
export type MarkSecretStored = (accountId: number, column: SecretColumn) => Promise<void>;

// A row written by this release never holds a secret, the empty one included.
export function secretColumnValue(_secret: string): string {
  return KEYCHAIN_MARKER;
}

// The secret a column stands for: read from the credential store behind the marker (a missing
// entry or any failure reads as ""), otherwise the column's own text. Never fails.
export async function resolveSecret(key: string, columnValue: string | null): Promise<string> {
  if (columnValue !== KEYCHAIN_MARKER) return columnValue ?? "";
  try {
    return (await api.secretsLoad(key)) ?? "";
  } catch {
    return "";
  }
}

// Stores a secret, or removes the entry for an empty one. A failed save reaches the caller; a
// failed removal leaves the entry and is not an error.
export async function storeSecret(key: string, value: string): Promise<void> {
  if (value === "") {
    await forgetSecret(key);
    return;
  }
  await api.secretsSave(key, value);
}

async function forgetSecret(key: string): Promise<void> {
  try {
    await api.secretsDelete(key);
  } catch {
    // The entry stays in the credential store under the account's key; nothing reads it once
    // the row is gone or its column no longer holds the marker.
  }
}

// Column values for an INSERT or UPDATE of the account.
export function secretColumnsFor(input: AccountSecretsInput): SecretColumns {
  return {
    imap_password_enc: secretColumnValue(input.imap.password),
    smtp_password_enc: input.smtp ? secretColumnValue(input.smtp.password) : null,
    resend_api_key_enc: input.resend ? secretColumnValue(input.resend.apiKey) : null,
  };
}

// After the INSERT: the secrets of the new account, one after another; the first failed save
// ends the steps with its error.
export async function storeNewAccountSecrets(
  id: number,
  input: AccountSecretsInput,
): Promise<void> {
  await storeSecret(imapSecretKey(id), input.imap.password);
  if (input.smtp) await storeSecret(smtpSecretKey(id), input.smtp.password);
  if (input.resend) await storeSecret(resendSecretKey(id), input.resend.apiKey);
}

// After the UPDATE: as for a new account, and a block the input no longer has loses its entry.
export async function replaceAccountSecrets(id: number, input: AccountSecretsInput): Promise<void> {
  await storeSecret(imapSecretKey(id), input.imap.password);
  if (input.smtp) await storeSecret(smtpSecretKey(id), input.smtp.password);
  else await forgetSecret(smtpSecretKey(id));
  if (input.resend) await storeSecret(resendSecretKey(id), input.resend.apiKey);
  else await forgetSecret(resendSecretKey(id));
}

// After the DELETE: the three entries, each removal's failure ignored.
export async function deleteAccountSecrets(id: number): Promise<void> {
  await forgetSecret(imapSecretKey(id));
  await forgetSecret(smtpSecretKey(id));
  await forgetSecret(resendSecretKey(id));
}

const hasSecret = (value: string | null): boolean => value !== null && value !== "";

// An older row may still hold a secret in the clear. It is used as it stands, and moved to
// the credential store with the marker written in its place; a failed move is tried again on
// the next load.
async function moveClearSecret(
  accountId: number,
  key: string,
  column: SecretColumn,
  value: string | null,
  markStored: MarkSecretStored,
): Promise<void> {
  if (!hasSecret(value) || value === KEYCHAIN_MARKER) return;
  try {
    await api.secretsSave(key, value as string);
    await markStored(accountId, column);
  } catch (error) {
    console.warn(
      `could not move the ${column} of account ${accountId} to the credential store`,
      error,
    );
  }
}

// `loadAccountSecrets` once its SELECT has run: row is the account's secret columns, or
// undefined when no row has the id.
export async function accountSecretsFromRow(
  accountId: number,
  row: SecretColumns | undefined,
  markStored: MarkSecretStored,
): Promise<AccountSecrets> {
  if (!row) throw new Error(`account ${accountId} not found`);
  const keys: Record<SecretColumn, string> = {
    imap_password_enc: imapSecretKey(accountId),
    smtp_password_enc: smtpSecretKey(accountId),
    resend_api_key_enc: resendSecretKey(accountId),
  };
  for (const column of Object.keys(keys) as SecretColumn[]) {
    await moveClearSecret(accountId, keys[column], column, row[column], markStored);
  }
  const optional = async (column: SecretColumn) =>
    hasSecret(row[column]) ? resolveSecret(keys[column], row[column]) : null;
  return {
    imapPassword: await resolveSecret(keys.imap_password_enc, row.imap_password_enc),
    smtpPassword: await optional("smtp_password_enc"),
    resendApiKey: await optional("resend_api_key_enc"),
  };
}

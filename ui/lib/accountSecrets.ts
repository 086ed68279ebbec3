// Account secrets live in the OS credential store; the account row keeps only a marker saying so.
// Rows of older releases may still hold the secret itself, which is used as it stands.
import { api } from "./api";

export const KEYCHAIN_MARKER = "__keychain__";

export const imapSecretKey = (id: number): string => `imap.${id}`;
export const smtpSecretKey = (id: number): string => `smtp.${id}`;
export const resendSecretKey = (id: number): string => `resend.${id}`;

// What a secret column holds for a secret written by this release: always the marker.
export function secretColumnValue(_secret: string): string {
  return KEYCHAIN_MARKER;
}

// The secret a column value stands for; an unreadable entry reads as the empty text.
export async function resolveSecret(key: string, columnValue: string | null): Promise<string> {
  if (columnValue !== KEYCHAIN_MARKER) return columnValue ?? "";
  try {
    return (await api.secretsLoad(key)) ?? "";
  } catch {
    return "";
  }
}

// An empty secret removes the entry (its failure ignored); saving fails the caller.
export async function storeSecret(key: string, value: string): Promise<void> {
  if (value === "") {
    await api.secretsDelete(key).catch(() => {});
    return;
  }
  await api.secretsSave(key, value);
}

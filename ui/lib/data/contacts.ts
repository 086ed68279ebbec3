// The address book for recipient completion: statements on `contacts`, and the backfill from
// `search_index`.
import { openDatabase } from "../db";
import type { Contact, ParsedAddress } from "./records";

// "Name <addr>" (the name optionally in double quotes), or a bare text holding "@".
export function parseAddress(text: string): ParsedAddress | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const angled = /^(.*?)\s*<([^<>]*)>\s*$/s.exec(trimmed);
  if (angled && angled[2].trim()) {
    let name = angled[1].trim();
    if (name.length >= 2 && name.startsWith('"') && name.endsWith('"')) {
      name = name.slice(1, -1).trim();
    }
    return { name: name || null, email: angled[2].trim() };
  }
  if (trimmed.includes("@")) return { name: null, email: trimmed };
  return null;
}

const NO_REPLY =
  /^(no[-._]?reply|do[-._]?not[-._]?reply|notifications?|alerts?|automated?|auto|system|support|updates?|mailer|postmaster|bounces?|news)$/i;

export function isNoReplyAddress(address: string): boolean {
  const at = address.indexOf("@");
  return NO_REPLY.test(at === -1 ? address : address.slice(0, at));
}

// The address to record, or null when nothing is recorded.
function recordable(address: string): string | null {
  const email = address.trim().toLowerCase();
  if (!email || !email.includes("@") || isNoReplyAddress(email)) return null;
  return email;
}

const nameOrNull = (name?: string | null): string | null => name?.trim() || null;

const KEEP_NAME =
  "display_name = CASE WHEN excluded.display_name IS NULL OR excluded.display_name = '' " +
  "THEN contacts.display_name ELSE excluded.display_name END";

// One send to the address.
export async function recordContactInteraction(address: string, name?: string | null) {
  const email = recordable(address);
  if (!email) return;
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO contacts (email, display_name, interaction_count, last_interaction_at) " +
      "VALUES ($1, $2, 1, unixepoch()) ON CONFLICT (email) DO UPDATE SET " +
      `${KEEP_NAME}, interaction_count = contacts.interaction_count + 1, ` +
      "last_interaction_at = unixepoch()",
    [email, nameOrNull(name)],
  );
}

// The address was seen (as a sender); counts nothing.
export async function recordContactSeen(address: string, name?: string | null) {
  const email = recordable(address);
  if (!email) return;
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO contacts (email, display_name, interaction_count, last_interaction_at) " +
      `VALUES ($1, $2, 0, NULL) ON CONFLICT (email) DO UPDATE SET ${KEEP_NAME}`,
    [email, nameOrNull(name)],
  );
}

// Matches the query as a literal substring of the address or the name.
export async function searchContacts(query: string, limit = 8): Promise<Contact[]> {
  const q = query.trim().toLowerCase();
  if (!q) return [];
  const pattern = `%${q.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
  const db = await openDatabase();
  return db.select<Contact>(
    "SELECT id, email, display_name, interaction_count, last_interaction_at FROM contacts " +
      "WHERE email LIKE $1 ESCAPE '\\' " +
      "OR (display_name IS NOT NULL AND lower(display_name) LIKE $1 ESCAPE '\\') " +
      "ORDER BY interaction_count DESC, COALESCE(last_interaction_at, 0) DESC, email ASC " +
      "LIMIT $2",
    [pattern, limit],
  );
}

export async function backfillContacts(): Promise<void> {
  const db = await openDatabase();
  const rows = await db.select<{ from_address: string }>(
    "SELECT DISTINCT from_address FROM search_index WHERE from_address IS NOT NULL",
  );
  for (const { from_address } of rows) {
    if (!from_address) continue;
    const parsed = parseAddress(from_address);
    if (!parsed) continue;
    await recordContactSeen(parsed.email, parsed.name).catch(() => {});
  }
}

// What a listed mailbox is for, what the sidebar calls it and where it sorts.

export type SpecialUse = "inbox" | "sent" | "drafts" | "archive" | "spam" | "trash";

export interface Folder {
  // Negative for a placeholder of an account not yet listed; above 0 a `folders` row exists.
  id: number;
  accountId: number;
  name: string;
  // The mailbox name exactly as the server lists it; every IMAP command uses it.
  path: string;
  specialUse?: SpecialUse;
  unreadCount: number;
  // The server's hierarchy separator: null for a flat namespace, absent while not yet listed.
  delimiter?: string | null;
}

// Matched exactly as the listing gives them.
export const SPECIAL_USE_BY_ATTRIBUTE: Readonly<Record<string, SpecialUse>> = {
  "\\Inbox": "inbox",
  "\\Sent": "sent",
  "\\Drafts": "drafts",
  "\\Trash": "trash",
  "\\Archive": "archive",
  "\\Junk": "spam",
  "\\All": "archive",
};

export const SPECIAL_USE_ORDER: Readonly<Record<SpecialUse, number>> = {
  inbox: 0,
  sent: 1,
  drafts: 2,
  archive: 3,
  spam: 4,
  trash: 5,
};
const NO_SPECIAL_USE_RANK = 100;

// Tried in this order; the first whole-name match wins ("lixo" alone is trash).
const NAME_PATTERNS: readonly [RegExp, SpecialUse][] = [
  [/^inbox$/i, "inbox"],
  [/^sent(\s*(mail|items|messages))?$/i, "sent"],
  [/^drafts?$/i, "drafts"],
  [/^(trash|deleted(\s*items)?|bin|lixo)$/i, "trash"],
  [
    /^(junk(\s*(e-mail|email|mail))?|spam(\s*mail)?|bulk\s*mail|lixo\s*(electronico|electrónico))$/i,
    "spam",
  ],
  [/^(archived?|all\s*mail)$/i, "archive"],
];

export function specialUseFromName(name: string): SpecialUse | undefined {
  return NAME_PATTERNS.find(([pattern]) => pattern.test(name))?.[1];
}

const lastPiece = (path: string, delimiter: string | null | undefined) =>
  delimiter ? (path.split(delimiter).pop() ?? "") : "";

// Attributes first, then the whole path, then its last piece.
export function specialUseOf(
  path: string,
  attributes: readonly string[],
  delimiter: string | null | undefined,
): SpecialUse | undefined {
  for (const attribute of attributes) {
    const use = SPECIAL_USE_BY_ATTRIBUTE[attribute];
    if (use) return use;
  }
  const byPath = specialUseFromName(path);
  if (byPath) return byPath;
  const piece = lastPiece(path, delimiter);
  return piece ? specialUseFromName(piece) : undefined;
}

export function folderDisplayName(path: string, delimiter: string | null | undefined): string {
  if (path.toUpperCase() === "INBOX") return "Inbox";
  return lastPiece(path, delimiter) || path;
}

const rank = (f: Folder) => (f.specialUse ? SPECIAL_USE_ORDER[f.specialUse] : NO_SPECIAL_USE_RANK);

export function sortFolders(folders: readonly Folder[]): Folder[] {
  return [...folders].sort((a, b) => rank(a) - rank(b) || a.name.localeCompare(b.name));
}

const PLACEHOLDERS: readonly [string, string, SpecialUse][] = [
  ["Inbox", "INBOX", "inbox"],
  ["Sent", "Sent", "sent"],
  ["Drafts", "Drafts", "drafts"],
  ["Archive", "Archive", "archive"],
  ["Trash", "Trash", "trash"],
];

// Shown for an account without cached folders until its listing arrives.
export function placeholderFolders(accountId: number): Folder[] {
  const base = -(accountId * 10);
  return PLACEHOLDERS.map(([name, path, specialUse], i) => ({
    id: base - (i + 1),
    accountId,
    name,
    path,
    specialUse,
    unreadCount: 0,
  }));
}

const SPECIAL_USES = new Set<string>(Object.keys(SPECIAL_USE_ORDER));

// A stored `special_use` column as a special use; anything else as none.
export function specialUseOfColumn(value: string | null): SpecialUse | undefined {
  return value !== null && SPECIAL_USES.has(value) ? (value as SpecialUse) : undefined;
}

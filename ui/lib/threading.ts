// Conversations from the messages of one folder: grouped by Message-ID, In-Reply-To and
// References, summarised, newest first. Done afresh for every published list; nothing is stored.
import type { MessageSummary } from "./api";
import type { MessageRow } from "./data/records";
import { hasImportantKeyword, isSnoozed } from "./keywords";

export type Category = "people" | "newsletters" | "notifications";

export interface Thread {
  id: number;
  memberUids: number[];
  accountId: number;
  folderId: number;
  subject: string;
  snippet: string;
  participants: string[];
  messageCount: number;
  hasUnread: boolean;
  isPinned: boolean;
  isImportant: boolean;
  hasAttachments: boolean;
  lastMessageAt: number;
  category: Category;
}

// The common form both inputs are brought to before grouping: absent texts filled in, flags
// as the server names them (system flags without the backslash).
export interface ThreadingMessage extends Pick<
  MessageSummary,
  "uid" | "to" | "flags" | "hasAttachments" | "isBulk" | "isAuto" | "references"
> {
  date: number;
  subject: string;
  from: string;
  messageId: string;
  inReplyTo: string;
  snippet: string;
}

export const MAX_PARTICIPANTS = 10;

export class UnionFind {
  private parent = new Map<string, string>();

  find(key: string): string {
    if (!this.parent.has(key)) {
      this.parent.set(key, key);
      return key;
    }
    let root = key;
    while (this.parent.get(root) !== root) root = this.parent.get(root)!;
    let at = key;
    while (at !== root) {
      const next = this.parent.get(at)!;
      this.parent.set(at, root);
      at = next;
    }
    return root;
  }

  union(a: string, b: string): void {
    const ra = this.find(a);
    const rb = this.find(b);
    if (ra !== rb) this.parent.set(ra, rb);
  }
}

const threadKey = (m: ThreadingMessage) => (m.messageId ? m.messageId : `uid:${m.uid}`);

// Groups in order of first appearance, each sorted newest first (a stable sort keeps equal dates
// in the order given).
export function groupThreads(messages: readonly ThreadingMessage[]): ThreadingMessage[][] {
  const uf = new UnionFind();
  for (const m of messages) {
    const key = threadKey(m);
    uf.find(key);
    if (m.inReplyTo) uf.union(key, m.inReplyTo);
    for (const ref of m.references) if (ref) uf.union(key, ref);
  }
  const groups = new Map<string, ThreadingMessage[]>();
  for (const m of messages) {
    const root = uf.find(threadKey(m));
    const group = groups.get(root);
    if (group) group.push(m);
    else groups.set(root, [m]);
  }
  return [...groups.values()].map((g) => [...g].sort((a, b) => b.date - a.date));
}

const AUTOMATED_LOCAL_PART =
  /^(no[-._]?reply|do[-._]?not[-._]?reply|notifications?|alerts?|automated?|auto|system|support|updates?|mailer|postmaster|bounces?|news)$/i;

export function categoryOf(isBulk: boolean, isAuto: boolean, from: string): Category {
  if (isBulk) return "newsletters";
  if (isAuto) return "notifications";
  const angled = /<([^>]*)>/.exec(from);
  const address = (angled && angled[1] ? angled[1] : from).trim();
  const at = address.indexOf("@");
  const local = at === -1 ? address : address.slice(0, at);
  if (local && AUTOMATED_LOCAL_PART.test(local)) return "notifications";
  return "people";
}

function participantsOf(group: readonly ThreadingMessage[]): string[] {
  const seen = new Set<string>();
  const out: string[] = [];
  for (const m of group) {
    for (const text of [m.from, ...m.to]) {
      const folded = text.toLowerCase();
      if (seen.has(folded)) continue;
      seen.add(folded);
      out.push(text);
    }
  }
  return out.slice(0, MAX_PARTICIPANTS);
}

// One conversation from one group, newest first.
export function buildThread(
  group: readonly ThreadingMessage[],
  accountId: number,
  folderId: number,
): Thread {
  const newest = group[0];
  return {
    id: newest.uid,
    memberUids: group.map((m) => m.uid),
    accountId,
    folderId,
    subject: newest.subject,
    snippet: "",
    participants: participantsOf(group),
    messageCount: group.length,
    hasUnread: group.some((m) => !m.flags.includes("Seen")),
    isPinned: group.some((m) => m.flags.includes("Flagged")),
    isImportant: group.some((m) => hasImportantKeyword(m.flags)),
    hasAttachments: group.some((m) => m.hasAttachments),
    lastMessageAt: newest.date * 1000,
    category: categoryOf(newest.isBulk, newest.isAuto, newest.from),
  };
}

export const byNewest = (a: Thread, b: Thread) => b.lastMessageAt - a.lastMessageAt;

function threadsOf(
  messages: readonly ThreadingMessage[],
  accountId: number,
  folderId: number,
): Thread[] {
  const snippets = new Map(messages.map((m) => [m.uid, m.snippet]));
  return groupThreads(messages)
    .map((g) => buildThread(g, accountId, folderId))
    .sort(byNewest)
    .map((t) => ({ ...t, snippet: snippets.get(t.id) ?? "" }));
}

export function threadingMessageFromSummary(s: MessageSummary): ThreadingMessage {
  return {
    uid: s.uid,
    date: s.date ?? 0,
    subject: s.subject ?? "(no subject)",
    from: s.from ?? "Unknown",
    to: s.to,
    flags: s.flags,
    hasAttachments: s.hasAttachments,
    isBulk: s.isBulk,
    isAuto: s.isAuto,
    messageId: s.messageId ?? "",
    inReplyTo: s.inReplyTo ?? "",
    references: s.references ?? [],
    snippet: s.snippet ?? "",
  };
}

export function threadsFromSummaries(
  summaries: readonly MessageSummary[],
  accountId: number,
  folderId: number,
  nowMs: number = Date.now(),
): Thread[] {
  const shown = summaries.filter((s) => !isSnoozed(s.flags, nowMs));
  return threadsOf(shown.map(threadingMessageFromSummary), accountId, folderId);
}

// The array's text entries; anything but a JSON array gives an empty list.
export function parseFlagsJson(text: string | null | undefined): string[] {
  if (!text) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed.filter((f): f is string => typeof f === "string") : [];
  } catch {
    return [];
  }
}

const splitNonEmpty = (text: string | null, separator: string | RegExp) =>
  text ? text.split(separator).filter((piece) => piece !== "") : [];

function threadingMessageFromRow(r: MessageRow): ThreadingMessage {
  return {
    uid: r.imap_uid,
    date: r.received_at ?? 0,
    subject: r.subject ?? "(no subject)",
    from: r.from_address ?? "Unknown",
    to: splitNonEmpty(r.to_addresses, ", "),
    flags: parseFlagsJson(r.flags),
    hasAttachments: r.has_attachments === 1,
    isBulk: r.is_bulk === 1,
    isAuto: r.is_auto === 1,
    messageId: r.message_id_header ?? "",
    inReplyTo: r.in_reply_to ?? "",
    references: splitNonEmpty(r.references_header, /\s+/),
    snippet: r.snippet ?? "",
  };
}

export function threadsFromCache(
  rows: readonly MessageRow[],
  accountId: number,
  folderId: number,
  nowMs: number = Date.now(),
): Thread[] {
  const shown = rows.filter((r) => !r.flags || !isSnoozed(parseFlagsJson(r.flags), nowMs));
  return threadsOf(shown.map(threadingMessageFromRow), accountId, folderId);
}

// Injected into the running page by store_upsert.mjs: the data layer's bulk upsert of message
// summaries, timed over the real bridge, and the statements it sends (for the direct baseline).
import { openDatabase } from "../ui/lib/db";
import { setTransport, type Transport } from "../ui/lib/ipc";
import { upsertMessageSummariesBulk } from "../ui/lib/data/messages";
import type { MessageCacheEntry } from "../ui/lib/data/records";

function summaries(n: number, folderId: number): MessageCacheEntry[] {
  return Array.from({ length: n }, (_, i) => ({
    accountId: 1,
    folderId,
    imapUid: i + 1,
    messageIdHeader: `<m${i}@bench.test>`,
    inReplyTo: i % 3 ? `<m${i - 1}@bench.test>` : null,
    referencesHeader: i % 3 ? `<m0@bench.test> <m${i - 1}@bench.test>` : null,
    fromAddress: `Sender ${i % 97} <sender${i % 97}@bench.test>`,
    toAddresses: "me@bench.test",
    subject: `Quarterly planning, part ${i}`,
    snippet: null,
    receivedAt: 1_700_000_000 + i,
    flags: i % 2 ? ["Seen"] : [],
    isUnread: i % 2 === 0,
    isStarred: i % 11 === 0,
    isImportant: false,
    hasAttachments: false,
    isBulk: i % 5 === 0,
    isAuto: false,
  }));
}

declare global {
  interface Window {
    __benchSetup(): Promise<void>;
    __benchUpsert(n: number, folderId: number): Promise<number>;
    __benchStatements(
      n: number,
      folderId: number,
    ): Promise<{ query: string; values: unknown[] }[]>;
  }
}

window.__benchSetup = async () => {
  const db = await openDatabase();
  await db.execute(
    "INSERT OR IGNORE INTO accounts (id, email, imap_host, imap_port, imap_security, " +
      "imap_password_enc) VALUES (1, 'me@bench.test', 'h', 993, 'ssl', 'x')",
  );
  for (let f = 1; f <= 10; f++) {
    await db.execute(
      "INSERT OR IGNORE INTO folders (id, account_id, path, name) VALUES ($1, 1, $2, $2)",
      [f, `F${f}`],
    );
  }
};

window.__benchUpsert = async (n, folderId) => {
  const entries = summaries(n, folderId);
  const start = performance.now();
  await upsertMessageSummariesBulk(entries);
  return performance.now() - start;
};

window.__benchStatements = async (n, folderId) => {
  const sent: { query: string; values: unknown[] }[] = [];
  const record: Transport = async (cmd, args) => {
    if (cmd === "plugin:sql|execute") {
      sent.push({
        query: args.query as string,
        values: args.values as unknown[],
      });
      return { ok: true, value: { rowsAffected: 0, lastInsertId: 0 } };
    }
    return { ok: true, value: args.db ?? "sqlite:bench" };
  };
  setTransport(record);
  try {
    await upsertMessageSummariesBulk(summaries(n, folderId));
  } finally {
    setTransport(null);
  }
  return sent;
};

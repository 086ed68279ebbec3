// Injected into the running page by list_open.mjs: the conversation list mounted in the real
// window on its own stores, a folder of 10,000 cached messages opened as the sidebar opens one
// (making it the active folder), and the selection moved row by row as the keyboard does.
import { createElement } from "react";
import { createRoot } from "react-dom/client";

import { MessageList } from "../ui/components/list/MessageList";
import { useAccountsStore, type Folder } from "../ui/lib/accountsStore";
import { openDatabase } from "../ui/lib/db";
import { useMailStore } from "../ui/lib/mailStore";
import { settingsStore } from "../ui/lib/settingsStore";
import { listCachedMessages } from "../ui/lib/data";
import { threadsFromCache, type Thread } from "../ui/lib/threading";

declare global {
  interface Window {
    __listSetup(n: number): Promise<void>;
    __listOpen(
      folderId: number,
    ): Promise<{ rows: number; shownMs: number; paintedMs: number }>;
    __listShowThreads(n: number): Promise<{
      rows: number;
      shownMs: number;
      paintedMs: number;
      committedMs: number;
      laidOutMs: number;
      completeMs: number;
    }>;
    __listParts(
      folderId: number,
    ): Promise<{ readMs: number; threadMs: number }>;
    __listSteps(
      steps: number,
    ): Promise<{ workMs: number[]; frameMs: number[] }>;
  }
}

const ACCOUNT = 901;
const SMALL = 901;
const BIG = 902;
const frame = () => new Promise<number>((r) => requestAnimationFrame(r));
const microtasks = async () => {
  for (let i = 0; i < 3; i++) await Promise.resolve();
};

function folder(id: number, path: string): Folder {
  return {
    id,
    accountId: ACCOUNT,
    name: path,
    path,
    specialUse: null,
    unreadCount: 0,
  };
}

// Messages in threads of four (each answers the one before), half unread, every 11th starred.
async function seed(folderId: number, n: number) {
  const db = await openDatabase();
  await db.execute(
    "WITH RECURSIVE seq(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM seq WHERE i < $1) " +
      "INSERT INTO messages (account_id, folder_id, imap_uid, message_id_header, in_reply_to, " +
      "references_header, from_address, to_addresses, subject, snippet, received_at, flags, " +
      "is_unread, is_starred) SELECT $2, $3, i, $3 || '.' || i || '@bench.test', " +
      "CASE WHEN i % 4 = 1 THEN NULL ELSE $3 || '.' || (i - 1) || '@bench.test' END, " +
      "CASE WHEN i % 4 = 1 THEN NULL ELSE $3 || '.' || (i - 1) || '@bench.test' END, " +
      "'Sender ' || (i % 97) || ' <sender' || (i % 97) || '@bench.test>', 'me@bench.test', " +
      "'Harbour works, part ' || (i / 4), 'Notes on the pier and the ferry timetable', " +
      "1765000000 + i * 60, CASE WHEN i % 2 = 0 THEN '[\"Seen\"]' ELSE '[]' END, i % 2, " +
      "CASE WHEN i % 11 = 0 THEN 1 ELSE 0 END FROM seq",
    [n, ACCOUNT, folderId],
  );
}

// Nothing listens on port 1, so the server fetch after the cached rows fails at once.
window.__listSetup = async (n) => {
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO accounts (id, email, imap_host, imap_port, imap_security, imap_password_enc) " +
      "VALUES ($1, 'me@bench.test', '127.0.0.1', 1, 'ssl', 'x')",
    [ACCOUNT],
  );
  for (const [id, path] of [
    [SMALL, "Small"],
    [BIG, "Big"],
  ] as const) {
    await db.execute(
      "INSERT INTO folders (id, account_id, path, name) VALUES ($1, $2, $3, $3)",
      [id, ACCOUNT, path],
    );
  }
  await seed(BIG, n);
  await seed(SMALL, 20);
  useAccountsStore.setState({
    accounts: [
      {
        id: ACCOUNT,
        email: "me@bench.test",
        displayName: "me",
        color: "#000",
        signatureHtml: null,
      },
    ],
    folders: [folder(SMALL, "Small"), folder(BIG, "Big")],
    activeAccountId: ACCOUNT,
    activeFolderId: SMALL,
  });
  document.getElementById("root")!.style.display = "none";
  const host = document.createElement("div");
  host.style.cssText =
    "position:fixed;inset:0;width:460px;display:flex;flex-direction:column";
  document.body.appendChild(host);
  createRoot(host).render(createElement(MessageList));
  await frame();
  await frame();
};

// Until a frame begins with the rows of the folder in the page.
async function untilRows(start: number, folderId: number) {
  for (;;) {
    const now = await frame();
    const rows = document.querySelectorAll(".thread-row").length;
    if (rows > 0 && useMailStore.getState().threads[0]?.folderId === folderId) {
      const shownMs = now - start;
      return { rows, shownMs, paintedMs: (await frame()) - start };
    }
  }
}

// The other folder is on screen, its rows shown, as when the user clicks from one to the other.
window.__listOpen = async (folderId) => {
  await frame();
  const start = performance.now();
  useAccountsStore.getState().setActiveFolder(folderId);
  return untilRows(start, folderId);
};

// The two steps before the rows render: the cached rows read through the bridge, and grouped.
window.__listParts = async (folderId) => {
  const start = performance.now();
  const rows = await listCachedMessages(folderId, 200);
  const read = performance.now();
  threadsFromCache(rows, ACCOUNT, folderId);
  return { readMs: read - start, threadMs: performance.now() - read };
};

function thread(i: number): Thread {
  return {
    id: 100_000 - i,
    memberUids: [100_000 - i],
    accountId: ACCOUNT,
    folderId: BIG,
    subject: `Harbour works, part ${i}`,
    snippet: "Notes on the pier and the ferry timetable",
    participants: [
      `Sender ${i % 97} <sender${i % 97}@bench.test>`,
      "me@bench.test",
    ],
    messageCount: 1 + (i % 4),
    hasUnread: i % 2 === 1,
    isPinned: false,
    isImportant: i % 13 === 0,
    hasAttachments: i % 7 === 0,
    lastMessageAt: 1_765_000_000_000 - i * 60_000,
    category: "people",
  };
}

// A list of n conversations at once (as after paging far back), from an empty list.
window.__listShowThreads = async (n) => {
  useMailStore.setState({ threads: [] });
  await frame();
  const threads = Array.from({ length: n }, (_, i) => thread(i));
  const start = performance.now();
  useMailStore.setState({ threads, loading: false, error: null });
  await microtasks();
  const committedMs = performance.now() - start;
  void document.body.offsetHeight;
  const laidOutMs = performance.now() - start;
  const shown = await untilRows(start, BIG);
  while (document.querySelectorAll(".thread-row").length < n) await frame();
  return {
    ...shown,
    committedMs,
    laidOutMs,
    completeMs: performance.now() - start,
  };
};

// Moves the open conversation one row down per step. workMs: the store change, React's commit
// and the style and layout it causes; frameMs: from the change to the next frame.
window.__listSteps = async (steps) => {
  const ids = Array.from(
    document.querySelectorAll<HTMLElement>(".thread-row"),
  ).map((r) => Number(r.dataset.threadId));
  const workMs: number[] = [];
  const frameMs: number[] = [];
  for (let k = 0; k < steps; k++) {
    await frame();
    const start = performance.now();
    settingsStore.getState().selectThread(ids[k % ids.length]);
    await microtasks();
    document.querySelector(".thread-row.is-selected")?.getBoundingClientRect();
    workMs.push(performance.now() - start);
    frameMs.push((await frame()) - start);
  }
  return { workMs, frameMs };
};

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useAccountsStore } from "./accountsStore";
import type { ImapUpdate } from "./coreEvents";
import { startMailboxLoops, type LoopEnvironment } from "./mailboxLoops";
import { fetchFolder } from "./mailStore";
import { settingsStore } from "./settingsStore";
import {
  addAccount,
  addFolderRow,
  settle,
  startMailCore,
  summary,
  type MailCore,
} from "./testing/mailCore";

let core: MailCore;
let account: number;
let inbox: number;
let work: number;
let page: {
  visible: boolean;
  composing: boolean;
  visibleHandlers: (() => void)[];
  onlineHandlers: (() => void)[];
  updateHandlers: ((u: ImapUpdate) => void)[];
};
let stop: () => void = () => {};

const env = (): LoopEnvironment => ({
  isVisible: () => page.visible,
  onVisible: (h) => {
    page.visibleHandlers.push(h);
    return () => (page.visibleHandlers = page.visibleHandlers.filter((x) => x !== h));
  },
  onOnline: (h) => {
    page.onlineHandlers.push(h);
    return () => (page.onlineHandlers = page.onlineHandlers.filter((x) => x !== h));
  },
  onImapUpdate: (h) => {
    page.updateHandlers.push(h);
    return () => (page.updateHandlers = page.updateHandlers.filter((x) => x !== h));
  },
  isComposeActive: () => page.composing,
});

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  core = startMailCore();
  page = {
    visible: true,
    composing: false,
    visibleHandlers: [],
    onlineHandlers: [],
    updateHandlers: [],
  };
  account = await addAccount(core);
  inbox = await addFolderRow(account, "INBOX", "inbox");
  work = await addFolderRow(account, "Work");
  useAccountsStore.setState({
    folders: [
      {
        id: inbox,
        accountId: account,
        name: "Inbox",
        path: "INBOX",
        specialUse: "inbox",
        unreadCount: 0,
      },
      { id: work, accountId: account, name: "Work", path: "Work", unreadCount: 0 },
    ],
    activeAccountId: account,
    activeFolderId: inbox,
  });
  core.on("imap_fetch_messages", () => [summary(1)]);
  core.on("imap_folder_status", () => ({ unseen: 7, total: 9 }));
  core.on("imap_set_flags_bulk", () => null);
});
afterEach(() => {
  stop();
  stop = () => {};
  core.close();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function mount() {
  stop = startMailboxLoops(env());
  await settle();
  core.calls.length = 0;
}

const fetched = () => core.argsOf("imap_fetch_messages").map((a) => a.folder);
const statusAsked = () => core.argsOf("imap_folder_status").length;
const idle = () =>
  core.calls
    .filter((c) => c.cmd === "imap_idle_start" || c.cmd === "imap_idle_stop")
    .map((c) => `${c.cmd === "imap_idle_start" ? "start" : "stop"} ${c.args.folder}`);

async function tick(ms: number) {
  vi.advanceTimersByTime(ms);
  await settle();
}

async function fire(handlers: (() => void)[]) {
  for (const h of handlers) h();
  await settle();
}

async function becomeVisible() {
  page.visible = true;
  await fire(page.visibleHandlers);
}

async function update(folder: string, accountId = account) {
  for (const h of page.updateHandlers) h({ accountId, folder });
  await settle();
}

describe("active-folder poll", () => {
  it("refreshes at the sync interval while visible, and on becoming visible or online", async () => {
    await mount();
    expect(fetched()).toEqual([]);
    await tick(30000);
    expect(fetched()).toEqual(["INBOX"]);
    page.visible = false;
    await tick(30000);
    expect(fetched()).toEqual(["INBOX"]);
    await fire(page.onlineHandlers);
    expect(fetched()).toEqual(["INBOX", "INBOX"]);
    await becomeVisible();
    expect(fetched()).toEqual(["INBOX", "INBOX", "INBOX"]);
  });

  it("with interval 0 refreshes only on becoming visible, online and updates", async () => {
    settingsStore.setState({ syncIntervalMs: 0 });
    await mount();
    await tick(900000);
    expect(fetched()).toEqual([]);
    await becomeVisible();
    await fire(page.onlineHandlers);
    await update("INBOX");
    expect(fetched()).toEqual(["INBOX", "INBOX", "INBOX"]);
    settingsStore.setState({ syncIntervalMs: 60000 });
    await tick(60000);
    expect(fetched()).toHaveLength(4);
  });

  it.each([
    ["the compose window is active", () => (page.composing = true)],
    ["the settings are open", () => settingsStore.setState({ settingsOpen: true })],
    ["the search is open", () => settingsStore.setState({ searchOpen: true })],
  ])("pauses while %s", async (_name, makeBusy) => {
    await mount();
    makeBusy();
    await tick(30000);
    await becomeVisible();
    await fire(page.onlineHandlers);
    expect(fetched()).toEqual([]);
  });
});

describe("update listener", () => {
  it("refreshes the active folder only, whatever the visibility and the search", async () => {
    await mount();
    page.visible = false;
    settingsStore.setState({ searchOpen: true });
    await update("Work");
    await update("INBOX", account + 1);
    await update("Elsewhere");
    expect(fetched()).toEqual([]);
    await update("INBOX");
    expect(fetched()).toEqual(["INBOX"]);
    expect(core.argsOf("imap_fetch_messages")[0].limit).toBe(50);
  });

  it("is skipped while the compose window is active or the settings are open", async () => {
    await mount();
    page.composing = true;
    await update("INBOX");
    settingsStore.setState({ settingsOpen: true });
    page.composing = false;
    await update("INBOX");
    expect(fetched()).toEqual([]);
  });
});

describe("IDLE follower", () => {
  it("stops the folder left and starts the one shown; stops the last at unmount", async () => {
    stop = startMailboxLoops(env());
    await settle();
    expect(idle()).toEqual(["start INBOX"]);
    useAccountsStore.getState().setActiveFolder(work);
    await settle();
    expect(idle()).toEqual(["start INBOX", "stop INBOX", "start Work"]);
    expect(core.argsOf("imap_idle_start")[1]).toMatchObject({
      accountId: account,
      folder: "Work",
      config: { host: "imap.x.test", password: "pw" },
    });
    stop();
    stop = () => {};
    expect(idle()).toEqual(["start INBOX", "stop INBOX", "start Work", "stop Work"]);
  });

  it("never sends the start of a folder left before its start went out", async () => {
    stop = startMailboxLoops(env());
    useAccountsStore.getState().setActiveFolder(work);
    await settle();
    expect(idle()).toEqual(["stop INBOX", "start Work"]);
  });

  it("watches nothing without an active folder in the list", async () => {
    useAccountsStore.setState({ activeFolderId: 12345 });
    stop = startMailboxLoops(env());
    await settle();
    expect(idle()).toEqual([]);
  });
});

describe("inbox unread refresher and snooze checker", () => {
  it("asks for the inbox counts at start and every 30 s while visible and not busy", async () => {
    stop = startMailboxLoops(env());
    await settle();
    expect(core.argsOf("imap_folder_status").map((a) => a.folder)).toEqual(["INBOX"]);
    expect(useAccountsStore.getState().folders[0].unreadCount).toBe(7);
    await tick(30000);
    expect(statusAsked()).toBe(2);
    page.visible = false;
    await tick(30000);
    await fire(page.onlineHandlers);
    expect(statusAsked()).toBe(2);
    await becomeVisible();
    expect(statusAsked()).toBe(3);
    settingsStore.setState({ settingsOpen: true });
    await tick(30000);
    expect(statusAsked()).toBe(3);
  });

  it("skips inboxes without a stored row", async () => {
    useAccountsStore.setState((s) => ({ folders: s.folders.map((f) => ({ ...f, id: -f.id })) }));
    await mount();
    await tick(30000);
    expect(statusAsked()).toBe(0);
  });

  it("checks snoozes at start and every 60 s, busy or not", async () => {
    const reads = () =>
      core.statements().filter((q) => q.includes("FROM messages") && q.includes("LIMIT")).length;
    page.composing = true;
    stop = startMailboxLoops(env());
    await settle();
    expect(reads()).toBe(1);
    await tick(60000);
    expect(reads()).toBe(2);
    stop();
    stop = () => {};
    await tick(60000);
    expect(reads()).toBe(2);
  });
});

describe("mark read on selection", () => {
  it("marks the selected conversation read", async () => {
    core.on("imap_fetch_messages", () => [summary(4), summary(3, { flags: ["Seen"] })]);
    await fetchFolder(account, "INBOX", inbox);
    await mount();
    settingsStore.getState().selectThread(3);
    settingsStore.getState().selectThread(4);
    await settle();
    expect(core.argsOf("imap_set_flags_bulk").map((a) => a.uids)).toEqual([[4]]);
  });
});

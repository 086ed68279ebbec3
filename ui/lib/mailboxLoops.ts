// The mailbox's background work while the root component is mounted: mark read on selection,
// the "imap-update" listener, the IDLE follower, the active-folder poll, the inbox unread
// refresher and the snooze checker. Failures stay in the console; no loop shows a toast.
import { useEffect } from "react";

import { api } from "./api";
import { configForRow, useAccountsStore } from "./accountsStore";
import { isComposeActive } from "./composeStore";
import { markRead } from "./conversationActions";
import { onImapUpdate, type ImapUpdate } from "./coreEvents";
import { getAccount } from "./data";
import { fetchFolder } from "./mailStore";
import { isPageVisible, onOnline, onVisible } from "./page";
import { settingsStore } from "./settingsStore";
import { snoozeCheckerTick } from "./snooze";

export const INBOX_REFRESH_MS = 30000;
export const SNOOZE_CHECK_MS = 60000;

// What the loops read of the page and the core; tests hand in their own.
export interface LoopEnvironment {
  isVisible(): boolean;
  onVisible(handler: () => void): () => void;
  onOnline(handler: () => void): () => void;
  onImapUpdate(handler: (update: ImapUpdate) => void): () => void;
  isComposeActive(): boolean;
}

const browser: LoopEnvironment = {
  isVisible: isPageVisible,
  onVisible,
  onOnline,
  onImapUpdate,
  isComposeActive,
};

const accounts = () => useAccountsStore.getState();

function activeFolder() {
  const { activeAccountId, activeFolderId, folders } = accounts();
  if (activeAccountId === null || activeFolderId === null) return null;
  const folder = folders.find((f) => f.id === activeFolderId);
  return folder ? { accountId: activeAccountId, folder } : null;
}

// Starts every loop; the answer stops them all.
export function startMailboxLoops(env: LoopEnvironment = browser): () => void {
  let stopped = false;
  const busy = () => env.isComposeActive() || settingsStore.getState().settingsOpen;
  const stops = [
    followSelection(),
    listenForUpdates(env, busy),
    followIdle(),
    pollActiveFolder(env, busy),
    refreshInboxCounts(env, busy, () => stopped),
    checkSnoozes(() => stopped),
  ];
  return () => {
    stopped = true;
    for (const stop of stops) stop();
  };
}

// The hook the root component hosts the loops with.
export function useMailboxLoops(): void {
  useEffect(() => startMailboxLoops(), []);
}

function followSelection(): () => void {
  return settingsStore.subscribe((s, previous) => {
    const id = s.selectedThreadId;
    if (id !== null && id !== previous.selectedThreadId) markRead(id).catch(() => {});
  });
}

// Refreshes the active folder when the core reports new data in it; visibility is not asked.
function listenForUpdates(env: LoopEnvironment, busy: () => boolean): () => void {
  return env.onImapUpdate((update) => {
    if (busy()) return;
    const { folders, activeAccountId, activeFolderId } = accounts();
    const folder = folders.find(
      (f) => f.accountId === update.accountId && f.path === update.folder,
    );
    if (!folder) return;
    if (activeAccountId === update.accountId && activeFolderId === folder.id) {
      void fetchFolder(update.accountId, folder.path, folder.id, { silent: true });
    }
  });
}

// Keeps one folder watched by the core, the one on screen.
function followIdle(): () => void {
  let stopCurrent: () => void = () => {};
  const follow = () => {
    stopCurrent();
    stopCurrent = watchActiveFolder();
  };
  follow();
  const unsubscribe = useAccountsStore.subscribe((s, previous) => {
    if (
      s.activeAccountId !== previous.activeAccountId ||
      s.activeFolderId !== previous.activeFolderId
    ) {
      follow();
    }
  });
  return () => {
    unsubscribe();
    stopCurrent();
  };
}

function watchActiveFolder(): () => void {
  const active = activeFolder();
  if (!active) return () => {};
  const { accountId } = active;
  const path = active.folder.path;
  let superseded = false;
  const start = async () => {
    const row = await getAccount(accountId);
    if (!row || superseded) return;
    const config = await configForRow(row);
    if (superseded) return;
    await api.imapIdleStart(accountId, config, path);
  };
  start().catch((error: unknown) => console.warn("imap_idle_start failed:", error));
  return () => {
    superseded = true;
    api.imapIdleStop(accountId, path).catch(() => {});
  };
}

function pollActiveFolder(env: LoopEnvironment, busy: () => boolean): () => void {
  const refresh = () => {
    if (busy() || settingsStore.getState().searchOpen) return;
    const active = activeFolder();
    if (!active) return;
    void fetchFolder(active.accountId, active.folder.path, active.folder.id, { silent: true });
  };
  let timer: ReturnType<typeof setInterval> | null = null;
  const arm = (intervalMs: number) => {
    if (timer !== null) clearInterval(timer);
    timer = null;
    if (intervalMs > 0) {
      timer = setInterval(() => {
        if (env.isVisible()) refresh();
      }, intervalMs);
    }
  };
  arm(settingsStore.getState().syncIntervalMs);
  const unsubscribe = settingsStore.subscribe((s, previous) => {
    if (s.syncIntervalMs !== previous.syncIntervalMs) arm(s.syncIntervalMs);
  });
  const offVisible = env.onVisible(refresh);
  const offOnline = env.onOnline(refresh);
  return () => {
    arm(0);
    unsubscribe();
    offVisible();
    offOnline();
  };
}

function refreshInboxCounts(
  env: LoopEnvironment,
  busy: () => boolean,
  isStopped: () => boolean,
): () => void {
  const refreshOne = async (accountId: number, folderId: number, path: string) => {
    const row = await getAccount(accountId);
    if (!row) return;
    const status = await api.imapFolderStatus(await configForRow(row), path);
    if (!isStopped()) accounts().setFolderUnread(folderId, status.unseen);
  };
  const tick = () => {
    if (isStopped()) return;
    const inboxes = accounts().folders.filter((f) => f.id > 0 && f.specialUse === "inbox");
    if (inboxes.length === 0 || busy()) return;
    for (const inbox of inboxes) {
      refreshOne(inbox.accountId, inbox.id, inbox.path).catch(() => {});
    }
  };
  const whenVisible = () => {
    if (env.isVisible()) tick();
  };
  tick();
  const timer = setInterval(whenVisible, INBOX_REFRESH_MS);
  const offVisible = env.onVisible(tick);
  const offOnline = env.onOnline(whenVisible);
  return () => {
    clearInterval(timer);
    offVisible();
    offOnline();
  };
}

function checkSnoozes(isStopped: () => boolean): () => void {
  const tick = () => void snoozeCheckerTick(isStopped);
  tick();
  const timer = setInterval(tick, SNOOZE_CHECK_MS);
  return () => clearInterval(timer);
}

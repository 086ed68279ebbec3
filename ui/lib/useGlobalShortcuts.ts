// The window's keyboard shortcuts, installed while the root component is mounted: each key press
// is decided by shortcutActions on a snapshot of the stores and run through their actions.
import { useEffect } from "react";

import { useAccountsStore } from "./accountsStore";
import { api } from "./api";
import { isComposeActive, useComposeStore } from "./composeStore";
import {
  archiveMany,
  archiveThread,
  toggleImportance,
  toggleStar,
  toggleStarMany,
  trashMany,
  trashThread,
} from "./conversationActions";
import { useMailStore, type Thread } from "./mailStore";
import { useMessageBodyStore } from "./messageBodyStore";
import { settingsStore } from "./settingsStore";
import {
  focusSearchField,
  keyPressOf,
  runShortcutActions,
  shortcutActions,
  type ShortcutEffects,
  type ShortcutSnapshot,
} from "./shortcuts";

export function shortcutSnapshot(): ShortcutSnapshot<Thread> {
  const settings = settingsStore.getState();
  const { accounts, activeAccountId } = useAccountsStore.getState();
  return {
    settingsOpen: settings.settingsOpen,
    composeActive: isComposeActive(),
    starredView: settings.starredView,
    activeCategory: settings.activeCategory,
    selectedThreadId: settings.selectedThreadId,
    selectedIds: settings.selectedIds,
    selectionAnchorId: settings.selectionAnchorId,
    threads: useMailStore.getState().threads,
    activeAccount: accounts.find((a) => a.id === activeAccountId) ?? null,
    bodies: useMessageBodyStore.getState().bodies,
  };
}

// The conversation actions report their own outcome in toasts; their rejection is not news here.
const quietly = (p: Promise<unknown>) => void p.catch(() => {});

const settings = () => settingsStore.getState();
const compose = () => useComposeStore.getState();

export const shortcutEffects: ShortcutEffects<Thread> = {
  quit: () => quietly(api.appQuit()),
  focusSearch: () => focusSearchField(document),
  setActiveCategory: (a) => settings().setActiveCategory(a.category),
  selectThread: (a) => settings().selectThread(a.id),
  selectRange: (a) => settings().selectRange(a.id, a.orderedIds),
  toggleSelection: (a) => settings().toggleSelection(a.id),
  clearSelection: () => settings().clearSelection(),
  openCompose: (a) => compose().openCompose(a.signatureHtml),
  openReply: (a) => compose().openReply(a.thread, a.html, a.text, a.signatureHtml),
  openReplyAll: (a) =>
    compose().openReplyAll(a.thread, a.html, a.text, a.ownAddress, a.signatureHtml),
  openForward: (a) => compose().openForward(a.thread, a.html, a.text, a.signatureHtml),
  archiveMany: (a) => quietly(archiveMany(a.ids)),
  trashMany: (a) => quietly(trashMany(a.ids)),
  toggleStarMany: (a) => quietly(toggleStarMany(a.ids)),
  archiveThread: (a) => quietly(archiveThread(a.id)),
  trashThread: (a) => quietly(trashThread(a.id)),
  toggleStar: (a) => quietly(toggleStar(a.id)),
  toggleImportance: (a) => quietly(toggleImportance(a.id)),
  openMove: (a) => settings().openMove(a.id),
};

// A key that decides no actions keeps its default; one that acts (even with nothing to do) not.
export function handleShortcut(e: KeyboardEvent): void {
  const actions = shortcutActions(keyPressOf(e), shortcutSnapshot());
  if (actions === null) return;
  e.preventDefault();
  runShortcutActions(actions, shortcutEffects);
}

export function useGlobalShortcuts(): void {
  useEffect(() => {
    window.addEventListener("keydown", handleShortcut);
    return () => window.removeEventListener("keydown", handleShortcut);
  }, []);
}

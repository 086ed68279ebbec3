// The interface's settings and transient state. Setters change the store at once and write their
// key in the background; the table is read once, by loadSettings, at start-up.
import { create } from "zustand";

import { getSettings, persistSetting } from "./settings";
import {
  clampListWidth,
  parseSettings,
  SETTINGS_DEFAULTS,
  SETTINGS_KEYS,
  type Density,
  type PersistedSettings,
  type ReadingPane,
  type RemoteImages,
  type Theme,
} from "./settingsParse";
import { applyTheme } from "./theme";
import { clearSelection, selectRange, toggleSelection } from "./threadListView";

export type ActiveCategory = "all" | "unread" | "people" | "newsletters" | "notifications";
export type ListFilter = "all" | "unread" | "attachments";
export type ListSort = "newest" | "oldest";

interface TransientState {
  selectedThreadId: number | null;
  activeCategory: ActiveCategory;
  settingsOpen: boolean;
  starredView: boolean;
  selectedIds: number[];
  selectionAnchorId: number | null;
  allowedImageUids: number[];
  searchOpen: boolean;
  moveTargetThreadId: number | null;
  listFilter: ListFilter;
  listSort: ListSort;
  listQuery: string;
}

interface Actions {
  setTheme(theme: Theme): void;
  setReadingPane(pane: ReadingPane): void;
  setDensity(density: Density): void;
  toggleSidebar(): void;
  setMessageListWidth(width: number): void;
  setSyncIntervalMs(ms: number): void;
  setNotificationsEnabled(on: boolean): void;
  setTaskbarBadgeEnabled(on: boolean): void;
  setRemoteImages(mode: RemoteImages): void;
  setLaunchAtLogin(on: boolean): void;
  setCloseToTray(on: boolean): void;
  setUndoSendSeconds(seconds: number): void;
  setConfirmBeforeSend(on: boolean): void;
  setComposeCompactSpacing(on: boolean): void;
  setDontMarkReadOnOpen(on: boolean): void;
  setQuietHoursEnabled(on: boolean): void;
  setQuietHoursStart(time: string): void;
  setQuietHoursEnd(time: string): void;

  selectThread(id: number | null): void;
  setActiveCategory(category: ActiveCategory): void;
  openSettings(): void;
  closeSettings(): void;
  setStarredView(on: boolean): void;
  toggleSelection(id: number): void;
  selectRange(id: number, orderedIds: number[]): void;
  clearSelection(): void;
  allowImagesForUid(uid: number): void;
  openSearch(): void;
  closeSearch(): void;
  openMove(threadId: number): void;
  closeMove(): void;
  setListFilter(filter: ListFilter): void;
  setListSort(sort: ListSort): void;
  setListQuery(query: string): void;
}

export type SettingsState = PersistedSettings & TransientState & Actions;

const INITIAL_TRANSIENT: TransientState = {
  selectedThreadId: null,
  activeCategory: "all",
  settingsOpen: false,
  starredView: false,
  selectedIds: [],
  selectionAnchorId: null,
  allowedImageUids: [],
  searchOpen: false,
  moveTargetThreadId: null,
  listFilter: "all",
  listSort: "newest",
  listQuery: "",
};

export const LIST_WIDTH_WRITE_DELAY_MS = 400;

const flag = (on: boolean) => (on ? "1" : "0");

let widthTimer: ReturnType<typeof setTimeout> | null = null;

export const settingsStore = create<SettingsState>()((set, get) => {
  // Writes the key first, then sets the field.
  const persisted =
    <K extends keyof PersistedSettings>(
      field: K,
      key: string,
      text: (v: PersistedSettings[K]) => string,
    ) =>
    (value: PersistedSettings[K]) => {
      persistSetting(key, text(value));
      set({ [field]: value } as Pick<PersistedSettings, K>);
    };

  return {
    ...SETTINGS_DEFAULTS,
    ...INITIAL_TRANSIENT,

    setTheme: (theme) => {
      applyTheme(theme);
      persistSetting("theme", theme);
      set({ theme });
    },
    setReadingPane: persisted("readingPane", "reading_pane", String),
    setDensity: persisted("density", "density", String),
    toggleSidebar: () => {
      const collapsed = !get().sidebarCollapsed;
      persistSetting("sidebar_collapsed", flag(collapsed));
      set({ sidebarCollapsed: collapsed });
    },
    setMessageListWidth: (width) => {
      const limited = clampListWidth(width);
      set({ messageListWidth: limited });
      if (widthTimer) clearTimeout(widthTimer);
      widthTimer = setTimeout(() => {
        widthTimer = null;
        persistSetting("message_list_width", String(limited));
      }, LIST_WIDTH_WRITE_DELAY_MS);
    },
    setSyncIntervalMs: persisted("syncIntervalMs", "sync_interval_ms", String),
    setNotificationsEnabled: persisted("notificationsEnabled", "notifications_enabled", flag),
    setTaskbarBadgeEnabled: persisted("taskbarBadgeEnabled", "taskbar_badge_enabled", flag),
    setRemoteImages: persisted("remoteImages", "remote_images", String),
    setLaunchAtLogin: persisted("launchAtLogin", "launch_at_login", flag),
    setCloseToTray: persisted("closeToTray", "close_to_tray", flag),
    setUndoSendSeconds: persisted("undoSendSeconds", "undo_send_seconds", String),
    setConfirmBeforeSend: persisted("confirmBeforeSend", "confirm_before_send", flag),
    setComposeCompactSpacing: persisted("composeCompactSpacing", "compose_compact_spacing", flag),
    setDontMarkReadOnOpen: persisted("dontMarkReadOnOpen", "dont_mark_read_on_open", flag),
    setQuietHoursEnabled: persisted("quietHoursEnabled", "quiet_hours_enabled", flag),
    setQuietHoursStart: persisted("quietHoursStart", "quiet_hours_start", String),
    setQuietHoursEnd: persisted("quietHoursEnd", "quiet_hours_end", String),

    selectThread: (id) => set({ selectedThreadId: id }),
    setActiveCategory: (category) => set({ activeCategory: category }),
    openSettings: () => set({ settingsOpen: true }),
    closeSettings: () => set({ settingsOpen: false }),
    setStarredView: (on) => set({ starredView: on }),
    toggleSelection: (id) => set(toggleSelection(get(), id)),
    selectRange: (id, orderedIds) => set(selectRange(get(), id, orderedIds)),
    clearSelection: () => set(clearSelection()),
    allowImagesForUid: (uid) => {
      const allowed = get().allowedImageUids;
      if (!allowed.includes(uid)) set({ allowedImageUids: [...allowed, uid] });
    },
    openSearch: () => set({ searchOpen: true }),
    closeSearch: () => set({ searchOpen: false }),
    openMove: (threadId) => set({ moveTargetThreadId: threadId }),
    closeMove: () => set({ moveTargetThreadId: null }),
    setListFilter: (filter) => set({ listFilter: filter }),
    setListSort: (sort) => set({ listSort: sort }),
    setListQuery: (query) => set({ listQuery: query }),
  };
});

// Fills the eighteen settings from the table in one read; a failed read keeps what the store
// holds. Never rejects.
export async function loadSettings(): Promise<void> {
  let stored: Record<string, string | null> = {};
  try {
    stored = await getSettings(SETTINGS_KEYS);
  } catch {
    // Go on as if every row were missing.
  }
  const current = settingsStore.getState();
  const next: PersistedSettings = { ...pickPersisted(current), ...parseSettings(stored) };
  settingsStore.setState(next);
  try {
    applyTheme(next.theme);
  } catch {
    // No document to style (a page without a window); the store still holds the theme.
  }
}

function pickPersisted(state: SettingsState): PersistedSettings {
  const out = {} as Record<string, unknown>;
  for (const key of Object.keys(SETTINGS_DEFAULTS)) {
    out[key] = state[key as keyof PersistedSettings];
  }
  return out as unknown as PersistedSettings;
}

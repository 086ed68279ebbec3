// How each stored settings text turns into its value. A parser answers undefined where the text
// gives no value, and the store then keeps what it holds.
export type Theme = "light" | "dark" | "black" | "system";
export type ReadingPane = "right" | "bottom" | "off";
export type Density = "compact" | "comfortable" | "spacious";
export type RemoteImages = "never" | "ask" | "always";

export interface PersistedSettings {
  theme: Theme;
  readingPane: ReadingPane;
  density: Density;
  sidebarCollapsed: boolean;
  messageListWidth: number;
  syncIntervalMs: number;
  notificationsEnabled: boolean;
  taskbarBadgeEnabled: boolean;
  remoteImages: RemoteImages;
  launchAtLogin: boolean;
  closeToTray: boolean;
  dontMarkReadOnOpen: boolean;
  quietHoursEnabled: boolean;
  quietHoursStart: string;
  quietHoursEnd: string;
  undoSendSeconds: number;
  confirmBeforeSend: boolean;
  composeCompactSpacing: boolean;
}

export const SETTINGS_DEFAULTS: PersistedSettings = {
  theme: "dark",
  readingPane: "right",
  density: "comfortable",
  sidebarCollapsed: false,
  messageListWidth: 460,
  syncIntervalMs: 30000,
  notificationsEnabled: true,
  taskbarBadgeEnabled: true,
  remoteImages: "ask",
  launchAtLogin: false,
  closeToTray: true,
  dontMarkReadOnOpen: false,
  quietHoursEnabled: false,
  quietHoursStart: "22:00",
  quietHoursEnd: "08:00",
  undoSendSeconds: 5,
  confirmBeforeSend: true,
  composeCompactSpacing: false,
};

export const LIST_WIDTH_MIN = 320;
export const LIST_WIDTH_MAX = 720;

export const clampListWidth = (width: number): number =>
  Math.min(LIST_WIDTH_MAX, Math.max(LIST_WIDTH_MIN, width));

type Parse<T> = (text: string) => T | undefined;

const oneOf =
  <T extends string>(...names: T[]): Parse<T> =>
  (text) =>
    (names as string[]).includes(text) ? (text as T) : undefined;

const trueOnlyFor1: Parse<boolean> = (text) => text === "1";
const falseOnlyFor0: Parse<boolean> = (text) => text !== "0";

// The whole text, blanks around it aside, as a number; an empty text reads as 0.
const asNumber = (text: string): number => Number(text.trim());

const numberIn =
  (...allowed: number[]): Parse<number> =>
  (text) => {
    const n = asNumber(text);
    return allowed.includes(n) ? n : undefined;
  };

const listWidth: Parse<number> = (text) => {
  if (text.trim() === "") return undefined;
  const n = asNumber(text);
  return Number.isFinite(n) ? clampListWidth(n) : undefined;
};

// "7:05" and "07:05" are valid and held as "07:05".
export const timeOfDay: Parse<string> = (text) => {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text);
  if (!m || Number(m[1]) > 23 || Number(m[2]) > 59) return undefined;
  return `${m[1].padStart(2, "0")}:${m[2]}`;
};

type Rules = { [K in keyof PersistedSettings]: [key: string, parse: Parse<PersistedSettings[K]>] };

// In the order the start-up read lists the keys.
export const SETTINGS_RULES: Rules = {
  theme: ["theme", oneOf("light", "dark", "black", "system")],
  readingPane: ["reading_pane", oneOf("right", "bottom", "off")],
  density: ["density", oneOf("compact", "comfortable", "spacious")],
  sidebarCollapsed: ["sidebar_collapsed", trueOnlyFor1],
  messageListWidth: ["message_list_width", listWidth],
  syncIntervalMs: ["sync_interval_ms", numberIn(0, 30000, 60000, 300000, 900000)],
  notificationsEnabled: ["notifications_enabled", falseOnlyFor0],
  taskbarBadgeEnabled: ["taskbar_badge_enabled", falseOnlyFor0],
  remoteImages: ["remote_images", oneOf("never", "ask", "always")],
  launchAtLogin: ["launch_at_login", trueOnlyFor1],
  closeToTray: ["close_to_tray", trueOnlyFor1],
  dontMarkReadOnOpen: ["dont_mark_read_on_open", trueOnlyFor1],
  quietHoursEnabled: ["quiet_hours_enabled", trueOnlyFor1],
  quietHoursStart: ["quiet_hours_start", timeOfDay],
  quietHoursEnd: ["quiet_hours_end", timeOfDay],
  undoSendSeconds: ["undo_send_seconds", numberIn(0, 5, 10, 30)],
  confirmBeforeSend: ["confirm_before_send", falseOnlyFor0],
  composeCompactSpacing: ["compose_compact_spacing", trueOnlyFor1],
};

export const SETTINGS_KEYS: string[] = Object.values(SETTINGS_RULES).map(([key]) => key);

// The values the stored texts give; a missing row or NULL gives no value.
export function parseSettings(stored: Record<string, string | null>): Partial<PersistedSettings> {
  const out: Record<string, unknown> = {};
  for (const [field, [key, parse]] of Object.entries(SETTINGS_RULES)) {
    const text = stored[key];
    if (text === null || text === undefined) continue;
    const value = (parse as Parse<unknown>)(text);
    if (value !== undefined) out[field] = value;
  }
  return out as Partial<PersistedSettings>;
}

import { describe, expect, it } from "vitest";

import { parseSettings, SETTINGS_DEFAULTS, SETTINGS_KEYS } from "./settingsParse";

// [key, stored text, value read]; undefined: the text gives no value (the default stays).
const CASES: [string, string, unknown][] = [
  ["theme", "black", "black"],
  ["theme", "system", "system"],
  ["theme", "Dark", undefined],
  ["reading_pane", "bottom", "bottom"],
  ["reading_pane", "left", undefined],
  ["density", "compact", "compact"],
  ["density", "", undefined],
  ["sidebar_collapsed", "1", true],
  ["sidebar_collapsed", "true", false],
  ["message_list_width", "500", 500],
  ["message_list_width", " 9999 ", 720],
  ["message_list_width", "100", 320],
  ["message_list_width", "abc", undefined],
  ["message_list_width", "", undefined],
  ["message_list_width", "Infinity", undefined],
  ["sync_interval_ms", "60000", 60000],
  ["sync_interval_ms", "0", 0],
  ["sync_interval_ms", "", 0],
  ["sync_interval_ms", "45000", undefined],
  ["sync_interval_ms", "1 minute", undefined],
  ["notifications_enabled", "0", false],
  ["notifications_enabled", "false", true],
  ["taskbar_badge_enabled", "0", false],
  ["taskbar_badge_enabled", "1", true],
  ["remote_images", "always", "always"],
  ["remote_images", "sometimes", undefined],
  ["launch_at_login", "1", true],
  ["launch_at_login", "yes", false],
  ["close_to_tray", "1", true],
  ["close_to_tray", "0", false],
  ["close_to_tray", "true", false],
  ["dont_mark_read_on_open", "1", true],
  ["quiet_hours_enabled", "1", true],
  ["quiet_hours_start", "7:05", "07:05"],
  ["quiet_hours_start", "23:59", "23:59"],
  ["quiet_hours_start", "24:00", undefined],
  ["quiet_hours_start", "7:5", undefined],
  ["quiet_hours_end", "08:60", undefined],
  ["quiet_hours_end", " 8:00", undefined],
  ["undo_send_seconds", "30", 30],
  ["undo_send_seconds", "", 0],
  ["undo_send_seconds", "15", undefined],
  ["confirm_before_send", "0", false],
  ["confirm_before_send", "no", true],
  ["compose_compact_spacing", "1", true],
  ["compose_compact_spacing", "0", false],
];

const FIELD: Record<string, string> = {
  theme: "theme",
  reading_pane: "readingPane",
  density: "density",
  sidebar_collapsed: "sidebarCollapsed",
  message_list_width: "messageListWidth",
  sync_interval_ms: "syncIntervalMs",
  notifications_enabled: "notificationsEnabled",
  taskbar_badge_enabled: "taskbarBadgeEnabled",
  remote_images: "remoteImages",
  launch_at_login: "launchAtLogin",
  close_to_tray: "closeToTray",
  dont_mark_read_on_open: "dontMarkReadOnOpen",
  quiet_hours_enabled: "quietHoursEnabled",
  quiet_hours_start: "quietHoursStart",
  quiet_hours_end: "quietHoursEnd",
  undo_send_seconds: "undoSendSeconds",
  confirm_before_send: "confirmBeforeSend",
  compose_compact_spacing: "composeCompactSpacing",
};

describe("reading stored settings", () => {
  it.each(CASES)("%s = %j reads as %j", (key, text, expected) => {
    expect(parseSettings({ [key]: text })[FIELD[key] as keyof typeof SETTINGS_DEFAULTS]).toEqual(
      expected,
    );
  });

  it("a missing row or NULL gives no value", () => {
    expect(parseSettings({})).toEqual({});
    expect(parseSettings(Object.fromEntries(SETTINGS_KEYS.map((k) => [k, null])))).toEqual({});
  });

  it("reads the eighteen keys in the start-up order", () => {
    expect(SETTINGS_KEYS).toEqual(Object.keys(FIELD));
    expect(Object.values(FIELD).sort()).toEqual(Object.keys(SETTINGS_DEFAULTS).sort());
  });
});

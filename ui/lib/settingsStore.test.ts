// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { openDatabase } from "./db";
import { getSettings, setSetting } from "./settings";
import { loadSettings, settingsStore } from "./settingsStore";
import { startFakeCore, type FakeCore } from "./testing/sqliteCore";

const initial = settingsStore.getState();
let core: FakeCore;
let prefersDark = true;

beforeEach(() => {
  settingsStore.setState(initial, true);
  core = startFakeCore();
  document.documentElement.className = "";
  window.matchMedia = vi.fn(() => ({ matches: prefersDark }) as MediaQueryList);
});
afterEach(() => {
  vi.useRealTimers();
  core.close();
});

async function stored(key: string) {
  return (await getSettings([key]))[key];
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("loadSettings", () => {
  it("reads a new store's seeded theme, which follows the system's preference", async () => {
    prefersDark = false;
    await loadSettings();
    expect(settingsStore.getState()).toMatchObject({
      theme: "system",
      readingPane: "right",
      density: "comfortable",
      closeToTray: true,
    });
    expect(document.documentElement.className).toBe("");
    const reads = core.calls.filter((c) => c.cmd === "plugin:sql|select");
    expect(reads).toHaveLength(1);
    expect((reads[0].args.values as string[]).length).toBe(18);
  });

  it("turns stored texts into values and keeps defaults for invalid ones", async () => {
    for (const [k, v] of [
      ["theme", "black"],
      ["message_list_width", "9999"],
      ["quiet_hours_start", "7:05"],
      ["quiet_hours_end", "24:00"],
      ["close_to_tray", "yes"],
    ]) {
      await setSetting(k, v);
    }
    await loadSettings();
    expect(settingsStore.getState()).toMatchObject({
      theme: "black",
      messageListWidth: 720,
      quietHoursStart: "07:05",
      quietHoursEnd: "08:00",
      closeToTray: false,
    });
    expect(document.documentElement.classList.contains("black")).toBe(true);
  });

  it("a failed read keeps every default, still applies the theme and never rejects", async () => {
    core.handlers.set("plugin:sql|load", () => {
      throw "unable to open database file";
    });
    prefersDark = true;
    await expect(loadSettings()).resolves.toBeUndefined();
    expect(settingsStore.getState().theme).toBe("dark");
    expect(settingsStore.getState().syncIntervalMs).toBe(30000);
    expect(document.documentElement.className).toBe("dark");
  });
});

describe("getSettings and setSetting", () => {
  it("answers every requested key, null without a row; an empty list opens nothing", async () => {
    expect(await getSettings([])).toEqual({});
    expect(core.calls).toEqual([]);
    await setSetting("win_x", "10");
    await setSetting("win_x", "20");
    expect(await getSettings(["win_x", "win_y"])).toEqual({ win_x: "20", win_y: null });
  });
});

describe("setters", () => {
  it("change the store at once and write their key in the order of the changes", async () => {
    const s = settingsStore.getState();
    s.setSyncIntervalMs(60000);
    s.setSyncIntervalMs(0);
    s.toggleSidebar();
    s.setCloseToTray(false);
    s.setQuietHoursStart("7:05");
    expect(settingsStore.getState()).toMatchObject({
      syncIntervalMs: 0,
      sidebarCollapsed: true,
      closeToTray: false,
      quietHoursStart: "7:05",
    });
    await settled();
    expect(await stored("sync_interval_ms")).toBe("0");
    expect(await stored("sidebar_collapsed")).toBe("1");
    expect(await stored("close_to_tray")).toBe("0");
    expect(await stored("quiet_hours_start")).toBe("7:05");
  });

  it("setTheme applies the theme and writes it", async () => {
    settingsStore.getState().setTheme("black");
    expect(document.documentElement.className).toBe("black");
    settingsStore.getState().setTheme("light");
    expect(document.documentElement.className).toBe("");
    await settled();
    expect(await stored("theme")).toBe("light");
  });

  it("a failed write keeps the new value in the store", async () => {
    core.handlers.set("plugin:sql|execute", () => {
      throw "database is locked";
    });
    settingsStore.getState().setRemoteImages("always");
    await settled();
    expect(settingsStore.getState().remoteImages).toBe("always");
  });

  it("the list width is limited at once and written 400 ms after the last change", async () => {
    await openDatabase();
    vi.useFakeTimers();
    const { setMessageListWidth } = settingsStore.getState();
    setMessageListWidth(500);
    await vi.advanceTimersByTimeAsync(300);
    setMessageListWidth(1000);
    expect(settingsStore.getState().messageListWidth).toBe(720);
    await vi.advanceTimersByTimeAsync(399);
    expect(core.calls.some((c) => c.cmd === "plugin:sql|execute")).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const writes = core.calls.filter((c) => c.cmd === "plugin:sql|execute");
    expect(writes.map((c) => c.args.values)).toEqual([["message_list_width", "720"]]);
  });
});

describe("selection", () => {
  const order = [10, 20, 30, 40, 50];

  it("toggles ids and moves the anchor", () => {
    const s = settingsStore.getState();
    s.toggleSelection(20);
    s.toggleSelection(40);
    s.toggleSelection(20);
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [40], selectionAnchorId: 20 });
  });

  it("adds the range between anchor and id, keeping the earlier selection first", () => {
    const s = settingsStore.getState();
    s.toggleSelection(50);
    s.toggleSelection(40);
    s.selectRange(20, order);
    expect(settingsStore.getState()).toMatchObject({
      selectedIds: [50, 40, 20, 30],
      selectionAnchorId: 20,
    });
    s.clearSelection();
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [], selectionAnchorId: null });
    s.selectRange(30, order); // no anchor: the id itself
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [30], selectionAnchorId: 30 });
  });

  it("changes nothing when the anchor is no longer in the list", () => {
    const s = settingsStore.getState();
    s.toggleSelection(99);
    s.selectRange(20, order);
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [99], selectionAnchorId: 99 });
  });

  it("allows images once per uid and keeps other transient state apart", () => {
    const s = settingsStore.getState();
    s.allowImagesForUid(7);
    s.allowImagesForUid(7);
    s.openMove(3);
    s.setListQuery("invoice");
    expect(settingsStore.getState()).toMatchObject({
      allowedImageUids: [7],
      moveTargetThreadId: 3,
      listQuery: "invoice",
      selectedIds: [],
    });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PhysicalPosition, PhysicalSize } from "./shellWindow";
import {
  attachWindowPersistence,
  isPointOnAnyMonitor,
  parseIntSetting,
  restoreWindowState,
  type GeometryWindow,
} from "./windowGeometry";

const MONITORS = [
  { name: "left", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 },
  {
    name: "right",
    position: { x: 1920, y: 0 },
    size: { width: 2560, height: 1440 },
    scaleFactor: 1,
  },
];

function fakeWindow(overrides: Partial<GeometryWindow> = {}) {
  const calls: string[] = [];
  const handlers: {
    moved?: (p: PhysicalPosition) => void;
    resized?: (s: PhysicalSize) => void;
  } = {};
  const state = { maximized: false };
  const win: GeometryWindow = {
    setSize: async (s) => void calls.push(`size ${s.width}x${s.height}`),
    setPosition: async (p) => void calls.push(`position ${p.x},${p.y}`),
    center: async () => void calls.push("center"),
    maximize: async () => void calls.push("maximize"),
    show: async () => void calls.push("show"),
    isMaximized: async () => state.maximized,
    availableMonitors: async () => MONITORS,
    onMoved: async (h) => {
      handlers.moved = h;
      return () => {};
    },
    onResized: async (h) => {
      handlers.resized = h;
      return () => {};
    },
    ...overrides,
  };
  return { win, calls, handlers, state };
}

const storeWith = (values: Record<string, string>) => ({
  getSettings: async (keys: string[]) =>
    Object.fromEntries(keys.map((k) => [k, values[k] ?? null])),
});

describe("parseIntSetting", () => {
  it.each([
    [null, null],
    ["", null],
    ["abc", null],
    ["Infinity", null],
    ["1280", 1280],
    ["-1919.7", -1919],
    [" 42 ", 42],
  ])("reads %j as %j", (text, expected) => {
    expect(parseIntSetting(text)).toBe(expected);
  });
});

describe("isPointOnAnyMonitor", () => {
  it.each([
    [0, 0, true],
    [1919, 1079, true],
    [1920, 100, true], // the left edge of the second monitor
    [4480, 100, false], // exactly on the right edge of the second
    [100, 1080, false], // exactly on the bottom edge of the first
    [-1, 0, false],
  ])("(%i, %i) is on a monitor: %s", async (x, y, expected) => {
    expect(await isPointOnAnyMonitor(x, y, fakeWindow().win)).toBe(expected);
  });

  it("answers true when the monitors cannot be read", async () => {
    const { win } = fakeWindow({ availableMonitors: () => Promise.reject("no monitors") });
    expect(await isPointOnAnyMonitor(99999, 99999, win)).toBe(true);
  });
});

describe("restoreWindowState", () => {
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it.each<[string, Record<string, string>, string[]]>([
    ["first start", {}, ["center", "show"]],
    [
      "a stored size and position",
      { win_x: "2000", win_y: "40", win_w: "1400", win_h: "900", win_maximized: "0" },
      ["size 1400x900", "position 2000,40", "show"],
    ],
    [
      "a size below the minimum, with its position kept",
      { win_x: "10", win_y: "20", win_w: "959", win_h: "800" },
      ["position 10,20", "show"],
    ],
    [
      "a position on a monitor that is gone",
      { win_x: "5000", win_y: "20", win_w: "1200", win_h: "700" },
      ["size 1200x700", "center", "show"],
    ],
    [
      "a maximized window, size and position first",
      { win_x: "10", win_y: "20", win_w: "1200", win_h: "700", win_maximized: "1" },
      ["size 1200x700", "position 10,20", "maximize", "show"],
    ],
    ["only one coordinate", { win_x: "10" }, ["center", "show"]],
  ])("%s", async (_name, stored, expected) => {
    const { win, calls } = fakeWindow();
    await restoreWindowState(storeWith(stored), win);
    expect(calls).toEqual(expected);
  });

  it("centres and shows the window when the store cannot be read", async () => {
    const { win, calls } = fakeWindow();
    await restoreWindowState({ getSettings: () => Promise.reject("no store") }, win);
    expect(calls).toEqual(["center", "show"]);
  });

  it("stops at the first failing step and still shows the window", async () => {
    const { win, calls } = fakeWindow({ setSize: () => Promise.reject("refused") });
    await restoreWindowState(
      storeWith({ win_x: "1", win_y: "1", win_w: "1200", win_h: "700" }),
      win,
    );
    expect(calls).toEqual(["show"]);
    expect(console.error).toHaveBeenCalledWith("restoreWindowState failed", "refused");
  });

  it("logs a failure to show and does not fail", async () => {
    const { win } = fakeWindow({ show: () => Promise.reject("gone") });
    await expect(restoreWindowState(storeWith({}), win)).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalledWith("window.show failed", "gone");
  });
});

describe("attachWindowPersistence", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function attached() {
    const fake = fakeWindow();
    const written: [string, string][] = [];
    await attachWindowPersistence(
      { setSetting: async (k, v) => void written.push([k, v]) },
      fake.win,
    );
    return { ...fake, written };
  }

  it("writes the last position of a burst of moves once, 500 ms after it", async () => {
    const { handlers, written } = await attached();
    handlers.moved?.({ x: 10, y: 10 });
    await vi.advanceTimersByTimeAsync(400);
    handlers.moved?.({ x: 120.9, y: -30.2 });
    await vi.advanceTimersByTimeAsync(499);
    expect(written).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(written).toEqual([
      ["win_x", "120"],
      ["win_y", "-30"],
    ]);
  });

  it("writes the size and the maximized state after resizes, each kind on its own timer", async () => {
    const { handlers, written } = await attached();
    handlers.resized?.({ width: 1300, height: 800 });
    await vi.advanceTimersByTimeAsync(300);
    handlers.moved?.({ x: 5, y: 6 });
    await vi.advanceTimersByTimeAsync(200);
    expect(written).toEqual([
      ["win_maximized", "0"],
      ["win_w", "1300"],
      ["win_h", "800"],
    ]);
    await vi.advanceTimersByTimeAsync(300);
    expect(written.slice(3)).toEqual([
      ["win_x", "5"],
      ["win_y", "6"],
    ]);
  });

  it("keeps size and position while maximized and records the maximized state", async () => {
    const { handlers, written, state } = await attached();
    state.maximized = true;
    handlers.resized?.({ width: 1920, height: 1040 });
    handlers.moved?.({ x: 0, y: 0 });
    await vi.advanceTimersByTimeAsync(500);
    expect(written).toEqual([["win_maximized", "1"]]);
    state.maximized = false;
    handlers.resized?.({ width: 1200, height: 700 });
    await vi.advanceTimersByTimeAsync(500);
    expect(written.slice(1)).toEqual([
      ["win_maximized", "0"],
      ["win_w", "1200"],
      ["win_h", "700"],
    ]);
  });

  it("ignores failed writes and a failing maximized question on moves", async () => {
    const fake = fakeWindow({ isMaximized: () => Promise.reject("no answer") });
    const setSetting = vi.fn(() => Promise.reject("disk full"));
    await attachWindowPersistence({ setSetting }, fake.win);
    fake.handlers.moved?.({ x: 1, y: 2 });
    await vi.advanceTimersByTimeAsync(500);
    expect(setSetting.mock.calls).toEqual([
      ["win_x", "1"],
      ["win_y", "2"],
    ]);
  });

  it("logs when the subscriptions cannot be installed", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { win } = fakeWindow({ onMoved: () => Promise.reject("no events") });
    await attachWindowPersistence({ setSetting: async () => {} }, win);
    expect(error).toHaveBeenCalledWith("attachWindowPersistence failed", "no events");
    error.mockRestore();
  });
});

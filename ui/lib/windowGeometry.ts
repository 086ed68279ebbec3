// Puts the window back where the user left it, and remembers where it goes.
import { mainWindow, type Monitor, type PhysicalPosition, type PhysicalSize } from "./shellWindow";

type Unlisten = () => void;

// The main window's minimum size; stored sizes below it are ignored.
export const MIN_RESTORE_WIDTH = 960;
export const MIN_RESTORE_HEIGHT = 600;
export const GEOMETRY_DEBOUNCE_MS = 500;

export const GEOMETRY_KEYS = ["win_x", "win_y", "win_w", "win_h", "win_maximized"] as const;

export interface GeometryWindow {
  setSize(size: PhysicalSize): Promise<unknown>;
  setPosition(position: PhysicalPosition): Promise<unknown>;
  center(): Promise<unknown>;
  maximize(): Promise<unknown>;
  show(): Promise<unknown>;
  isMaximized(): Promise<boolean>;
  availableMonitors(): Promise<Monitor[]>;
  onMoved(handler: (position: PhysicalPosition) => void): Promise<Unlisten>;
  onResized(handler: (size: PhysicalSize) => void): Promise<Unlisten>;
}

export interface GeometrySettings {
  getSettings(keys: string[]): Promise<Record<string, string | null>>;
  setSetting(key: string, value: string): Promise<unknown>;
}

export const shellGeometryWindow: GeometryWindow = mainWindow;

export function parseIntSetting(text: string | null | undefined): number | null {
  if (text === null || text === undefined || text === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? Math.trunc(n) : null;
}

// Only the top-left corner is tested; right and bottom edges lie outside a monitor. An
// unreadable monitor list counts as on screen.
export async function isPointOnAnyMonitor(
  x: number,
  y: number,
  win: Pick<GeometryWindow, "availableMonitors"> = shellGeometryWindow,
): Promise<boolean> {
  let monitors: Monitor[];
  try {
    monitors = await win.availableMonitors();
  } catch {
    return true;
  }
  return monitors.some(
    ({ position: p, size: s }) => x >= p.x && x < p.x + s.width && y >= p.y && y < p.y + s.height,
  );
}

// Never fails; the window is shown whatever happened before.
export async function restoreWindowState(
  settings: Pick<GeometrySettings, "getSettings">,
  win: GeometryWindow = shellGeometryWindow,
): Promise<void> {
  let stored: Record<string, string | null> = {};
  try {
    stored = await settings.getSettings([...GEOMETRY_KEYS]);
  } catch {
    stored = {};
  }
  const x = parseIntSetting(stored.win_x);
  const y = parseIntSetting(stored.win_y);
  const w = parseIntSetting(stored.win_w);
  const h = parseIntSetting(stored.win_h);
  const maximized = stored.win_maximized === "1";

  try {
    if (w !== null && h !== null && w >= MIN_RESTORE_WIDTH && h >= MIN_RESTORE_HEIGHT) {
      await win.setSize({ width: w, height: h });
    }
    if (x !== null && y !== null && (await isPointOnAnyMonitor(x, y, win))) {
      await win.setPosition({ x, y });
    } else {
      await win.center();
    }
    if (maximized) await win.maximize();
  } catch (error) {
    console.error("restoreWindowState failed", error);
  }

  try {
    await win.show();
  } catch (error) {
    console.error("window.show failed", error);
  }
}

const isMaximizedOr = async (win: GeometryWindow, fallback: boolean) => {
  try {
    return await win.isMaximized();
  } catch {
    return fallback;
  }
};

// Two trailing debounces, one per event kind; what is written is what the last event of a burst
// carried. While maximized only `win_maximized` changes.
export async function attachWindowPersistence(
  settings: Pick<GeometrySettings, "setSetting">,
  win: GeometryWindow = shellGeometryWindow,
): Promise<void> {
  const write = (key: string, value: number | string) => {
    settings.setSetting(key, String(value)).catch(() => {});
  };
  let moveTimer: ReturnType<typeof setTimeout> | undefined;
  let resizeTimer: ReturnType<typeof setTimeout> | undefined;

  const onMove = (p: PhysicalPosition) => {
    clearTimeout(moveTimer);
    moveTimer = setTimeout(async () => {
      if (await isMaximizedOr(win, false)) return;
      write("win_x", Math.trunc(p.x));
      write("win_y", Math.trunc(p.y));
    }, GEOMETRY_DEBOUNCE_MS);
  };

  const onResize = (s: PhysicalSize) => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(async () => {
      win
        .isMaximized()
        .then((m) => write("win_maximized", m ? "1" : "0"))
        .catch(() => {});
      if (await isMaximizedOr(win, false)) return;
      write("win_w", Math.trunc(s.width));
      write("win_h", Math.trunc(s.height));
    }, GEOMETRY_DEBOUNCE_MS);
  };

  try {
    await win.onMoved(onMove);
    await win.onResized(onResize);
  } catch (error) {
    console.error("attachWindowPersistence failed", error);
  }
}

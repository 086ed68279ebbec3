// The shell's window operations on the main window, named after their operation keys
// ("plugin:window|set_size", …), and the window's events.
import { invoke, listen } from "./ipc";

const op = <T = null>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, { label: "main", ...args });

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface Monitor {
  name: string | null;
  position: PhysicalPosition;
  size: PhysicalSize;
  scaleFactor: number;
}

export const mainWindow = {
  show: () => op("show"),
  hide: () => op("hide"),
  close: () => op("close"),
  setFocus: () => op("set_focus"),
  minimize: () => op("minimize"),
  unminimize: () => op("unminimize"),
  maximize: () => op("maximize"),
  unmaximize: () => op("unmaximize"),
  toggleMaximize: () => op("toggle_maximize"),
  isMaximized: () => op<boolean>("is_maximized"),
  isMinimized: () => op<boolean>("is_minimized"),
  isVisible: () => op<boolean>("is_visible"),
  startDragging: () => op("start_dragging"),
  setTitle: (value: string) => op("set_title", { value }),
  setSize: (size: PhysicalSize) => op("set_size", { value: { Physical: size } }),
  setPosition: (position: PhysicalPosition) =>
    op("set_position", { value: { Physical: position } }),
  center: () => op("center"),
  availableMonitors: () => op<Monitor[]>("available_monitors"),
};

// Events the shell sends about the main window.
export const WINDOW_EVENTS = {
  moved: "window:moved",
  resized: "window:resized",
  closeRequested: "window:close-requested",
} as const;

export type Unlisten = () => void;

export async function onMoved(handler: (position: PhysicalPosition) => void): Promise<Unlisten> {
  return listen(WINDOW_EVENTS.moved, (e) => handler(e.payload as PhysicalPosition));
}

export async function onResized(handler: (size: PhysicalSize) => void): Promise<Unlisten> {
  return listen(WINDOW_EVENTS.resized, (e) => handler(e.payload as PhysicalSize));
}

export interface CloseRequestedEvent {
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

// While the page listens for close requests the shell hands them over instead of closing. A
// request the handler does not prevent closes the window after the page stops listening.
export async function onCloseRequested(
  handler: (event: CloseRequestedEvent) => void | Promise<void>,
): Promise<Unlisten> {
  const event = WINDOW_EVENTS.closeRequested;
  await invoke("plugin:event|listen", { event, target: "main" });
  const stopLocal = listen(event, async () => {
    let prevented = false;
    await handler({
      preventDefault: () => {
        prevented = true;
      },
      get defaultPrevented() {
        return prevented;
      },
    });
    if (!prevented) {
      stop();
      await mainWindow.close();
    }
  });
  const stop = () => {
    stopLocal();
    invoke("plugin:event|unlisten", { event, target: "main" }).catch(() => {});
  };
  return stop;
}

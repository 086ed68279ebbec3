// The shell's window operations on the main window, and its events. Sizes and positions are
// physical pixels.
import { invoke, listen } from "./ipc";

export interface PhysicalSize {
  width: number;
  height: number;
}
export interface PhysicalPosition {
  x: number;
  y: number;
}
export interface Monitor {
  name: string;
  position: PhysicalPosition;
  size: PhysicalSize;
  scaleFactor: number;
}
export interface CloseRequestedEvent {
  preventDefault(): void;
  isPreventDefault(): boolean;
}

const op = <T = null>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, { label: "main", ...args });

// Subscribes to a shell event: the core learns that the page listens, the page gets payloads.
async function subscribe<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const off = listen(event, (e) => handler(e.payload as T));
  const eventId = await invoke<number>("plugin:event|listen", { event });
  return () => {
    off();
    void invoke("plugin:event|unlisten", { event, eventId });
  };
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
  center: () => op("center"),
  isMaximized: () => op<boolean>("is_maximized"),
  isMinimized: () => op<boolean>("is_minimized"),
  isVisible: () => op<boolean>("is_visible"),
  isFocused: () => op<boolean>("is_focused"),
  startDragging: () => op("start_dragging"),
  setTitle: (value: string) => op("set_title", { value }),
  setSize: (size: PhysicalSize) => op("set_size", { ...size }),
  setPosition: (position: PhysicalPosition) => op("set_position", { ...position }),
  innerSize: () => op<PhysicalSize>("inner_size"),
  outerSize: () => op<PhysicalSize>("outer_size"),
  innerPosition: () => op<PhysicalPosition>("inner_position"),
  outerPosition: () => op<PhysicalPosition>("outer_position"),
  scaleFactor: () => op<number>("scale_factor"),
  availableMonitors: () => op<Monitor[]>("available_monitors"),
  currentMonitor: () => op<Monitor>("current_monitor"),
  primaryMonitor: () => op<Monitor>("primary_monitor"),

  onMoved: (handler: (position: PhysicalPosition) => void) =>
    subscribe<PhysicalPosition>("window:moved", handler),
  onResized: (handler: (size: PhysicalSize) => void) =>
    subscribe<PhysicalSize>("window:resized", handler),
  // The desktop's close requests (keyboard, taskbar) come here while a handler is installed; a
  // request the handler does not prevent closes the window.
  onCloseRequested: (handler: (event: CloseRequestedEvent) => void | Promise<void>) =>
    subscribe<null>("window:close-requested", () => {
      let prevented = false;
      const event: CloseRequestedEvent = {
        preventDefault: () => {
          prevented = true;
        },
        isPreventDefault: () => prevented,
      };
      void Promise.resolve(handler(event)).then(() => {
        if (!prevented) return op("close");
      });
    }),
};

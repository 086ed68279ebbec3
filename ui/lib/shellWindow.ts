// The shell's window operations on the main window.
import { invoke } from "./ipc";

const op = <T = null>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, { label: "main", ...args });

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
};

// The shell's other operations the page uses: notifications, file dialogs, the opener, OS facts,
// launch at login, process exit and restart, and the application's identity.
import { invoke } from "./ipc";

export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
}
export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export const notification = {
  isPermissionGranted: () => invoke<boolean>("plugin:notification|is_permission_granted"),
  requestPermission: () => invoke<string>("plugin:notification|request_permission"),
  // Title and body are plain text; the shell escapes them where the server reads markup.
  sendNotification: (options: { title: string; body?: string }) =>
    invoke<null>("plugin:notification|notify", { ...options }),
};

export const dialog = {
  // One path, a list of paths with `multiple`, or null when cancelled.
  open: (options: OpenDialogOptions = {}) =>
    invoke<string | string[] | null>("plugin:dialog|open", { ...options }),
  save: (options: SaveDialogOptions = {}) =>
    invoke<string | null>("plugin:dialog|save", { ...options }),
};

export const opener = {
  // Only mailto:, tel:, http: and https: URLs; others are refused.
  openUrl: (url: string) => invoke<null>("plugin:opener|open_url", { url }),
  revealItemInDir: (path: string) => invoke<null>("plugin:opener|reveal_item_in_dir", { path }),
};

export const os = {
  platform: () => invoke<string>("plugin:os|platform"),
};

export const autostart = {
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
  enable: () => invoke<null>("plugin:autostart|enable"),
  disable: () => invoke<null>("plugin:autostart|disable"),
};

export const processControl = {
  exit: (code = 0) => invoke<null>("plugin:process|exit", { code }),
  relaunch: () => invoke<null>("plugin:process|restart"),
};

export const app = {
  getName: () => invoke<string>("plugin:app|name"),
  getVersion: () => invoke<string>("plugin:app|version"),
  getIdentifier: () => invoke<string>("plugin:app|identifier"),
};

// The shell's notification operations, named after their keys. Title and body are plain text;
// the shell escapes them where the notification server reads markup.
import { invoke } from "./ipc";

export const notification = {
  isPermissionGranted: () => invoke<boolean>("plugin:notification|is_permission_granted"),
  requestPermission: () => invoke<string>("plugin:notification|request_permission"),
  sendNotification: (options: { title: string; body?: string }) =>
    invoke<null>("plugin:notification|notify", { ...options }),
};

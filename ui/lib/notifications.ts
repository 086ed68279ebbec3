// One desktop notification for the new conversations of a fetch, unless notifications are off,
// quiet hours hold or the user is looking at the window.
import { notification } from "./shellPlugins";
import { isWindowInView } from "./page";
import { settingsStore } from "./settingsStore";

const HH_MM = /^(\d{1,2}):(\d{2})$/;

function minutesOfDay(text: string): number | null {
  const m = HH_MM.exec(text);
  return m ? Number(m[1]) * 60 + Number(m[2]) : null;
}

// Start included, end not; quiet hours may wrap past midnight; equal ends mean none.
export function isInQuietHours(start: string, end: string, now: Date): boolean {
  const from = minutesOfDay(start);
  const to = minutesOfDay(end);
  if (from === null || to === null || from === to) return false;
  const t = now.getHours() * 60 + now.getMinutes();
  return from < to ? from <= t && t < to : t >= from || t < to;
}

let permission: Promise<boolean> | null = null;

async function askPermission(): Promise<boolean> {
  try {
    if (await notification.isPermissionGranted()) return true;
    return (await notification.requestPermission()) === "granted";
  } catch {
    return false;
  }
}

// Asks the user at most once per page life; a refusal holds until the page reloads.
export function ensureNotificationPermission(): Promise<boolean> {
  permission ??= askPermission();
  return permission;
}

// Forgets the permission answer, as a reload of the page does (tests).
export function forgetNotificationPermission(): void {
  permission = null;
}

export interface NotifyEnvironment {
  now: () => Date;
  inView: () => boolean;
}

const browser: NotifyEnvironment = { now: () => new Date(), inView: isWindowInView };

// Resolves in every case.
export async function notifyNewMail(
  subject: string,
  sender: string,
  count: number,
  env: NotifyEnvironment = browser,
): Promise<void> {
  const s = settingsStore.getState();
  if (!s.notificationsEnabled) return;
  if (s.quietHoursEnabled && isInQuietHours(s.quietHoursStart, s.quietHoursEnd, env.now())) return;
  if (env.inView()) return;
  if (!(await ensureNotificationPermission())) return;
  const title = count > 1 ? `${count} new messages` : "New message";
  const body = count > 1 ? `${sender}: ${subject}` : `${sender} — ${subject}`;
  try {
    await notification.sendNotification({ title, body });
  } catch (error) {
    console.warn("sendNotification failed:", error);
  }
}

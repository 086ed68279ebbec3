// Importance and snooze travel as IMAP keywords; the cache only mirrors them in its flag list.
// The former product's keywords are still read and removed, never written. All comparisons are
// exact: flag lists carry system flags without the backslash and keywords as they stand.

export const IMPORTANT_KEYWORD = "Ostrel-Important";
export const LEGACY_IMPORTANT_KEYWORD = "Vusk-Important";
export const SNOOZE_PREFIX = "Ostrel-SnoozedUntil:";
export const LEGACY_SNOOZE_PREFIX = "Vusk-SnoozedUntil:";

export function hasImportantKeyword(flags: readonly string[]): boolean {
  return flags.includes(IMPORTANT_KEYWORD) || flags.includes(LEGACY_IMPORTANT_KEYWORD);
}

export function snoozeKeyword(unixSeconds: number): string {
  return `${SNOOZE_PREFIX}${Math.floor(unixSeconds)}`;
}

export function isSnoozeKeyword(flag: string): boolean {
  return flag.startsWith(SNOOZE_PREFIX) || flag.startsWith(LEGACY_SNOOZE_PREFIX);
}

function snoozeRest(flag: string): string | null {
  if (flag.startsWith(SNOOZE_PREFIX)) return flag.slice(SNOOZE_PREFIX.length);
  if (flag.startsWith(LEGACY_SNOOZE_PREFIX)) return flag.slice(LEGACY_SNOOZE_PREFIX.length);
  return null;
}

// The latest time (Unix seconds) among the snooze keywords; a keyword whose rest is not a number
// is skipped. Several keywords hide a message until the latest of them.
export function latestSnoozeUntil(flags: readonly string[]): number | null {
  let latest: number | null = null;
  for (const flag of flags) {
    const rest = snoozeRest(flag);
    if (rest === null) continue;
    const value = Number(rest);
    if (!Number.isFinite(value)) continue;
    if (latest === null || value > latest) latest = value;
  }
  return latest;
}

export function isSnoozed(flags: readonly string[], nowMs: number = Date.now()): boolean {
  const until = latestSnoozeUntil(flags);
  return until !== null && until * 1000 > nowMs;
}

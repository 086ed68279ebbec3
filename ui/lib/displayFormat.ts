// Names, initials and dates as the conversation list and the reading pane show them.

const DAY_MS = 86_400_000;

export type ListTimestamp = { primary: string; secondary?: string };

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() &&
  a.getMonth() === b.getMonth() &&
  a.getDate() === b.getDate();

// Intl formatters are costly to make and a long list formats thousands of dates: one per locale
// and form, kept for the page's life.
const formatters = new Map<string, Intl.DateTimeFormat>();

function formatWith(d: Date, locale: string | undefined, options: Intl.DateTimeFormatOptions) {
  const key = `${locale ?? ""}|${JSON.stringify(options)}`;
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, f);
  }
  return f.format(d);
}

const TIME: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };
const WEEKDAY: Intl.DateTimeFormatOptions = { weekday: "short" };
const MONTH_DAY: Intl.DateTimeFormatOptions = { month: "short", day: "numeric" };
const MONTH_DAY_YEAR: Intl.DateTimeFormatOptions = {
  month: "short",
  day: "numeric",
  year: "numeric",
};

function timeOfDay(d: Date, locale?: string): string {
  return formatWith(d, locale, TIME);
}

function dayLabel(t: number, now: number, locale?: string): string {
  const d = new Date(t);
  // Whole elapsed days, not calendar days; a future time gives a negative count.
  if (Math.floor((now - t) / DAY_MS) < 7) return formatWith(d, locale, WEEKDAY);
  if (d.getFullYear() === new Date(now).getFullYear()) return formatWith(d, locale, MONTH_DAY);
  return formatWith(d, locale, MONTH_DAY_YEAR);
}

export function formatListTimestamp(
  t: number | null | undefined,
  now = Date.now(),
  locale?: string,
): ListTimestamp {
  if (!t) return { primary: "" };
  const d = new Date(t);
  if (sameDay(d, new Date(now))) return { primary: timeOfDay(d, locale) };
  return { primary: dayLabel(t, now, locale), secondary: timeOfDay(d, locale) };
}

export function formatShortDate(t: number, now = Date.now(), locale?: string): string {
  const d = new Date(t);
  return sameDay(d, new Date(now)) ? timeOfDay(d, locale) : dayLabel(t, now, locale);
}

export function avatarInitials(name: string | null | undefined, fallback = "?"): string {
  if (!name) return fallback;
  const pieces = name
    .replace(/<[^>]+>/g, "")
    .trim()
    .split(/\s+/)
    .filter((p) => p !== "");
  if (pieces.length === 0) return fallback;
  const chars = (p: string) => [...p];
  const initials =
    pieces.length === 1
      ? chars(pieces[0]).slice(0, 2).join("")
      : chars(pieces[0])[0] + chars(pieces[pieces.length - 1])[0];
  return initials.toUpperCase();
}

export function displayNameOf(text: string | null | undefined): string {
  if (!text) return "";
  if (text.endsWith(">")) {
    // The shortest non-empty name before an "<" that opens the trailing address.
    for (let open = text.indexOf("<"); open >= 0; open = text.indexOf("<", open + 1)) {
      const name = text.slice(0, open).trim();
      if (name !== "") return name.replace(/"/g, "").trim();
    }
  }
  return text.trim();
}

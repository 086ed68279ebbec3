// Small texts of the reading pane.

// "Name <a@b>" gives "<a@b>"; a text without an address in angle brackets gives "".
export function bracketedAddress(participant: string): string {
  const m = /<([^<>]*)>\s*$/.exec(participant);
  return m && m[1].trim() !== "" ? `<${m[1].trim()}>` : "";
}

export function messageCountText(n: number): string {
  return n === 1 ? "1 message" : `${n} messages`;
}

const pad = (n: number) => String(n).padStart(2, "0");

// "YYYY-MM-DD HH:MM" in local time.
export function localDateTimeText(d: Date): string {
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ` +
    `${pad(d.getHours())}:${pad(d.getMinutes())}`
  );
}

export type SnoozeAnswer =
  { kind: "none" } | { kind: "invalid" } | { kind: "past" } | { kind: "at"; unixSeconds: number };

// The snooze prompt's answer read as a local date and time, "YYYY-MM-DD HH:MM".
export function readSnoozeAnswer(answer: string | null, now: Date): SnoozeAnswer {
  if (answer === null || answer.trim() === "") return { kind: "none" };
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec(answer.trim().replace(" ", "T"));
  if (!m) return { kind: "invalid" };
  const [y, mo, d, h, mi] = m.slice(1).map(Number);
  const at = new Date(y, mo - 1, d, h, mi, 0, 0);
  // A day past the month's end would roll over; an hour skipped by a clock change moves on.
  const valid = at.getMonth() === mo - 1 && at.getDate() === d && h < 24 && mi < 60;
  if (!valid) return { kind: "invalid" };
  if (at.getTime() <= now.getTime()) return { kind: "past" };
  return { kind: "at", unixSeconds: Math.floor(at.getTime() / 1000) };
}

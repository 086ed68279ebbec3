// The reading pane's snooze menu: each preset gives a local time as Unix seconds.

export interface SnoozePreset {
  label: string;
  until: (now: Date) => number;
}

const unixSeconds = (d: Date) => Math.floor(d.getTime() / 1000);

// 08:00 local time, the given number of days after now's date.
const morningIn = (now: Date, days: number) =>
  unixSeconds(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, 8, 0, 0, 0));

export const snoozePresets: readonly SnoozePreset[] = [
  {
    label: "Later today",
    until: (now) => {
      const d = new Date(now);
      d.setSeconds(0, 0);
      return unixSeconds(d) + 3 * 3600;
    },
  },
  { label: "Tomorrow morning", until: (now) => morningIn(now, 1) },
  { label: "This weekend", until: (now) => morningIn(now, 6 - now.getDay() || 7) },
  { label: "Next week", until: (now) => morningIn(now, (8 - now.getDay()) % 7 || 7) },
];

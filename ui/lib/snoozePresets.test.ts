import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { isInQuietHours } from "./notifications";
import { snoozePresets } from "./snoozePresets";

// Local times are read in a fixed zone with daylight saving, so the tables mean the same anywhere.
let zone: string | undefined;
beforeAll(() => {
  zone = process.env.TZ;
  process.env.TZ = "Europe/Berlin";
});
afterAll(() => {
  process.env.TZ = zone;
});

const local = (text: string) => new Date(text);
const at = (label: string, now: string) =>
  new Date(snoozePresets.find((p) => p.label === label)!.until(local(now)) * 1000);
const localText = (d: Date) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")} ` +
  `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}:${String(d.getSeconds()).padStart(2, "0")}`;

describe("snoozePresets", () => {
  it("answers Unix seconds of the local time", () => {
    const until = snoozePresets[1].until(local("2026-12-16T12:00:00"));
    expect(until).toBe(Date.UTC(2026, 11, 17, 7, 0, 0) / 1000);
  });

  it("lists the four presets in menu order", () => {
    expect(snoozePresets.map((p) => p.label)).toEqual([
      "Later today",
      "Tomorrow morning",
      "This weekend",
      "Next week",
    ]);
  });

  it.each([
    ["Later today", "2026-12-16T14:27:45.500", "2026-12-16 17:27:00"],
    ["Later today", "2026-12-16T22:10:05", "2026-12-17 01:10:00"],
    ["Tomorrow morning", "2026-12-16T23:59:00", "2026-12-17 08:00:00"],
    ["Tomorrow morning", "2026-12-31T07:00:00", "2027-01-01 08:00:00"],
    ["This weekend", "2026-12-16T10:00:00", "2026-12-19 08:00:00"],
    ["This weekend", "2026-12-19T07:00:00", "2026-12-26 08:00:00"],
    ["This weekend", "2026-12-20T07:00:00", "2026-12-26 08:00:00"],
    ["Next week", "2026-12-20T10:00:00", "2026-12-21 08:00:00"],
    ["Next week", "2026-12-21T07:00:00", "2026-12-28 08:00:00"],
    ["Next week", "2026-12-19T12:00:00", "2026-12-21 08:00:00"],
    ["Tomorrow morning", "2026-03-28T12:00:00", "2026-03-29 08:00:00"],
  ])("%s at %s is %s", (label, now, expected) => {
    expect(localText(at(label, now))).toBe(expected);
  });
});

describe("isInQuietHours", () => {
  it.each([
    ["22:00", "08:00", "23:30", true],
    ["22:00", "08:00", "07:59", true],
    ["22:00", "08:00", "08:00", false],
    ["22:00", "08:00", "21:59", false],
    ["22:00", "08:00", "22:00", true],
    ["09:00", "17:00", "09:00", true],
    ["09:00", "17:00", "17:00", false],
    ["9:00", "17:00", "12:00", true],
    ["08:00", "08:00", "08:00", false],
    ["8", "17:00", "12:00", false],
    ["08:00", "17:0", "12:00", false],
  ])("%s to %s at %s: %s", (start, end, time, quiet) => {
    expect(isInQuietHours(start, end, local(`2026-12-16T${time.padStart(5, "0")}:00`))).toBe(quiet);
  });
});

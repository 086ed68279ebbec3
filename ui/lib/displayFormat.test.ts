import { describe, expect, it } from "vitest";

// A fixed zone (no daylight saving in May) so the calendar-day cases below are exact.
process.env.TZ = "Pacific/Auckland";

import {
  avatarInitials,
  displayNameOf,
  formatListTimestamp,
  formatShortDate,
} from "./displayFormat";

describe("formatListTimestamp", () => {
  // Local dates, so the cases hold in any time zone; en-US fixes the words.
  const now = new Date(2026, 4, 20, 10, 30).getTime();
  const at = (...p: [number, number, number, number, number]) => new Date(...p).getTime();
  const fmt = (t: number) => formatListTimestamp(t, now, "en-US");

  it.each([
    ["earlier today", at(2026, 4, 20, 9, 5), { primary: "9:05 AM" }],
    ["six days ago", at(2026, 4, 14, 21, 0), { primary: "Thu", secondary: "9:00 PM" }],
    ["eight days ago", at(2026, 4, 12, 8, 0), { primary: "May 12", secondary: "8:00 AM" }],
    ["last year", at(2025, 11, 31, 23, 59), { primary: "Dec 31, 2025", secondary: "11:59 PM" }],
    ["tomorrow", at(2026, 4, 21, 8, 0), { primary: "Thu", secondary: "8:00 AM" }],
  ])("%s", (_, t, want) => {
    expect(fmt(t)).toEqual(want);
  });

  it("gives nothing for 0 and counts whole elapsed days", () => {
    expect(fmt(0)).toEqual({ primary: "" });
    const justAfterMidnight = at(2026, 4, 20, 0, 10);
    const lastWeekEvening = at(2026, 4, 13, 23, 0);
    // 6 days and 1h10 elapsed: still a weekday, though 7 calendar days back.
    expect(formatListTimestamp(lastWeekEvening, justAfterMidnight, "en-US").primary).toBe("Wed");
    expect(formatShortDate(at(2026, 4, 12, 8, 0), now, "en-US")).toBe("May 12");
    expect(formatShortDate(at(2026, 4, 20, 9, 5), now, "en-US")).toBe("9:05 AM");
  });
});

describe("dates in the local zone", () => {
  it("judges the calendar day in the local zone, not in UTC", () => {
    // 01:00 on 21 May in Auckland; the message came at 23:00 the evening before, local time,
    // though both fall on 20 May in UTC.
    const now = Date.UTC(2026, 4, 20, 13, 0);
    const t = Date.UTC(2026, 4, 20, 11, 0);
    expect(formatListTimestamp(t, now, "en-US")).toEqual({ primary: "Wed", secondary: "11:00 PM" });
    expect(formatListTimestamp(t, now, "de-DE")).toEqual({ primary: "Mi", secondary: "23:00" });
    expect(formatListTimestamp(Date.UTC(2026, 4, 20, 12, 30), now, "en-GB")).toEqual({
      primary: "0:30",
    });
  });
});

describe("avatarInitials and displayNameOf", () => {
  it.each([
    ["Ada Byron King", "AK"],
    ["ada", "AD"],
    ["<ada@example.test>", "?"],
    ["  Ada  <ada@example.test>  ", "AD"],
    ["", "?"],
    [null, "?"],
  ])("initials of %j → %s", (name, want) => {
    expect(avatarInitials(name)).toBe(want);
  });

  it.each([
    ['"Ada Byron" <ada@example.test>', "Ada Byron"],
    ["Ada <ada@example.test>", "Ada"],
    ["  <ada@example.test> ", "<ada@example.test>"],
    ["ada@example.test ", "ada@example.test"],
    ["<x> Team <team@example.test>", "<x> Team"],
    ["", ""],
  ])("display name of %j → %j", (text, want) => {
    expect(displayNameOf(text)).toBe(want);
  });
});

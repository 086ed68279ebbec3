import { describe, expect, it } from "vitest";

import {
  hasImportantKeyword,
  isSnoozed,
  isSnoozeKeyword,
  latestSnoozeUntil,
  snoozeKeyword,
} from "./keywords";

const NOW_MS = 1_800_000_000_000;
const now = NOW_MS / 1000;

describe("snooze keywords", () => {
  it.each([
    { flags: ["Seen"], latest: null, snoozed: false },
    { flags: [`Ostrel-SnoozedUntil:${now + 3600}`], latest: now + 3600, snoozed: true },
    { flags: [`Ostrel-SnoozedUntil:${now - 60}`], latest: now - 60, snoozed: false },
    { flags: [`Ostrel-SnoozedUntil:${now}`], latest: now, snoozed: false },
    {
      flags: [`Ostrel-SnoozedUntil:${now - 60}`, `Vusk-SnoozedUntil:${now + 60}`],
      latest: now + 60,
      snoozed: true,
    },
    { flags: ["Ostrel-SnoozedUntil:soon"], latest: null, snoozed: false },
    { flags: ["Ostrel-SnoozedUntil:"], latest: 0, snoozed: false },
    { flags: ["ostrel-snoozeduntil:9999999999"], latest: null, snoozed: false },
  ])("$flags: latest $latest, snoozed $snoozed", ({ flags, latest, snoozed }) => {
    expect(latestSnoozeUntil(flags)).toBe(latest);
    expect(isSnoozed(flags, NOW_MS)).toBe(snoozed);
  });

  it("writes whole seconds and recognises both prefixes", () => {
    expect(snoozeKeyword(1_700_000_000.75)).toBe("Ostrel-SnoozedUntil:1700000000");
    expect(isSnoozeKeyword("Vusk-SnoozedUntil:1")).toBe(true);
    expect(isSnoozeKeyword("Ostrel-Important")).toBe(false);
  });
});

describe("hasImportantKeyword", () => {
  it.each([
    [["Ostrel-Important"], true],
    [["Vusk-Important"], true],
    [["ostrel-important"], false],
    [["Ostrel-Important-ish"], false],
    [[], false],
  ])("%j: %s", (flags, important) => {
    expect(hasImportantKeyword(flags)).toBe(important);
  });
});

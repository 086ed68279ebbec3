import { describe, expect, it } from "vitest";

import { bracketedAddress, localDateTimeText, readSnoozeAnswer } from "./readerFormat";

describe("bracketedAddress", () => {
  it.each([
    ["Ann Lee <ann@x.test>", "<ann@x.test>"],
    ["ann@x.test", ""],
    ["Ann <>", ""],
  ])("%s gives %j", (text, expected) => expect(bracketedAddress(text)).toBe(expected));
});

describe("readSnoozeAnswer", () => {
  const now = new Date(2026, 5, 10, 9, 30);
  it("reads the default answer, one hour ahead, as local time", () => {
    const answer = localDateTimeText(new Date(now.getTime() + 3_600_000));
    expect(answer).toBe("2026-06-10 10:30");
    expect(readSnoozeAnswer(answer, now)).toEqual({
      kind: "at",
      unixSeconds: new Date(2026, 5, 10, 10, 30).getTime() / 1000,
    });
  });

  it.each([
    [null, "none"],
    ["  ", "none"],
    ["tomorrow", "invalid"],
    ["2026-02-30 10:00", "invalid"],
    ["2026-06-10 25:00", "invalid"],
    ["2026-06-10 09:30", "past"],
  ])("%j is %s", (answer, kind) => expect(readSnoozeAnswer(answer, now).kind).toBe(kind));
});

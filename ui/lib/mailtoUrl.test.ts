import { describe, expect, it } from "vitest";

import { mailtoBodyHtml, parseMailtoUrl } from "./mailtoUrl";

describe("parseMailtoUrl", () => {
  it.each([
    ["mailto:leave@l.test", { to: "leave@l.test", subject: "unsubscribe", body: "unsubscribe" }],
    ["MAILTO:leave@l.test?subject=", { to: "leave@l.test", subject: "", body: "unsubscribe" }],
    [
      "mailto:leave@l.test%20?subject=Stop+it%21&body=a%26b&subject=second",
      { to: "leave@l.test", subject: "Stop it!", body: "a&b" },
    ],
    [
      "mailto:x@l.test?body=one?subject=ignored",
      { to: "x@l.test", subject: "unsubscribe", body: "one" },
    ],
  ])("%s", (url, expected) => {
    expect(parseMailtoUrl(url)).toEqual(expected);
  });

  it("fails on a malformed escape in the address", () => {
    expect(() => parseMailtoUrl("mailto:bad%zz@l.test")).toThrow();
  });
});

describe("mailtoBodyHtml", () => {
  it("makes one paragraph with less-than signs escaped", () => {
    expect(mailtoBodyHtml("a <b> c")).toBe("<p>a &lt;b> c</p>");
    expect(mailtoBodyHtml("")).toBe("<p></p>");
  });
});

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import {
  adaptMailColors,
  adjustForContrast,
  compositeOver,
  contrastRatio,
  NAMED_COLORS,
  parseCssColor,
  readCssVariableColor,
  toHex,
  type Color,
  type MailTheme,
} from "./mailColors";

const dark = { background: "#0e0f11", text: "#edeef0", link: "#0a84ff" };
const light = { background: "#ffffff", text: "#1d1d1f", link: "#0071e3" };
const c = (text: string) => parseCssColor(text) as Color;

function adapt(html: string, theme: MailTheme = dark) {
  const t = document.createElement("template");
  t.innerHTML = adaptMailColors(html, theme);
  // The colour an element was given, as a hex form; null when none was written.
  return (selector: string) => {
    const el = t.content.querySelector(selector) as HTMLElement;
    return el.style.color ? toHex(c(el.style.color)) : null;
  };
}

describe("parseCssColor", () => {
  it.each([
    ["Red", { r: 255, g: 0, b: 0, a: 1 }],
    ["  RED ", { r: 255, g: 0, b: 0, a: 1 }],
    ["#f00", { r: 255, g: 0, b: 0, a: 1 }],
    ["#f008", { r: 255, g: 0, b: 0, a: 0x88 / 255 }],
    ["#ff000080", { r: 255, g: 0, b: 0, a: 128 / 255 }],
    ["rgb(255 0 0 / 50%)", { r: 255, g: 0, b: 0, a: 0.5 }],
    ["rgba(255,0,0,.5)", { r: 255, g: 0, b: 0, a: 0.5 }],
    ["rgb(100%, 50%, 300)", { r: 255, g: 128, b: 255, a: 1 }],
    ["rgb(1, 2, 3, nonsense)", { r: 1, g: 2, b: 3, a: 1 }],
    ["rgba(1, 2, 3, 7)", { r: 1, g: 2, b: 3, a: 1 }],
    ["hsl(120deg 100% 25%)", { r: 0, g: 128, b: 0, a: 1 }],
    ["hsla(-240, 100, 25, 20%)", { r: 0, g: 128, b: 0, a: 0.2 }],
    ["transparent", { r: 0, g: 0, b: 0, a: 0 }],
    ["cornflowerblue", { r: 100, g: 149, b: 237, a: 1 }],
  ])("%s", (text, want) => {
    const got = c(text);
    expect(got.r).toBe(want.r);
    expect(got.g).toBe(want.g);
    expect(got.b).toBe(want.b);
    expect(got.a).toBeCloseTo(want.a, 6);
  });

  it.each([
    "",
    "hsl(1turn 50% 50%)",
    "rebeccapurple",
    "#ff00f",
    "#ggg",
    "rgb(1, 2)",
    "rgb(1, 2, x)",
    "rgb(1, 2, 3",
    "currentcolor",
    "var(--x)",
    "lab(50 0 0)",
    "constructor",
  ])("no colour: %j", (text) => {
    expect(parseCssColor(text)).toBeNull();
  });

  it("knows exactly the 52 names", () => {
    expect(Object.keys(NAMED_COLORS)).toHaveLength(52);
  });
});

describe("contrast math", () => {
  it("gives the WCAG ratios", () => {
    expect(contrastRatio(c("black"), c("white"))).toBeCloseTo(21, 10);
    expect(contrastRatio(c("white"), c("rgb(118, 118, 118)"))).toBeCloseTo(4.54, 2);
    expect(contrastRatio(c("#123456"), c("#123456"))).toBe(1);
  });

  it("blends a translucent colour over the background", () => {
    expect(compositeOver(c("rgba(255, 0, 0, 0.5)"), c("#0000ff"))).toEqual({
      r: 127.5,
      g: 0,
      b: 127.5,
      a: 1,
    });
    expect(compositeOver(c("#ff000080"), c("white")).a).toBe(1);
  });

  it("moves only the lightness until the ratio is reached", () => {
    const bg = c("#0e0f11");
    const got = adjustForContrast(c("#000000"), bg);
    expect(toHex(got)).toBe("#7d7d7d");
    expect(contrastRatio(got, bg)).toBeCloseTo(4.66, 2);
    // Already readable: returned as it is.
    expect(adjustForContrast(c("white"), bg)).toEqual(c("white"));
  });

  it("returns the best candidate when the target cannot be reached", () => {
    const bg = c("#808080");
    // Lightening on a mid-grey tops out at white, well short of 21.
    const got = adjustForContrast(c("#7f7f7f"), bg, 21);
    expect(toHex(got)).toBe("#ffffff");
  });
});

describe("adaptMailColors", () => {
  it("leaves a mail without colours as the serializer writes it", () => {
    const html = "<p>Hello <b>there</b></p><a href='x'>link</a>";
    for (const theme of [dark, light]) {
      const out = adaptMailColors(html, theme);
      expect(out).toBe('<p>Hello <b>there</b></p><a href="x">link</a>');
    }
  });

  it("lightens mail text on the dark theme background", () => {
    expect(adapt('<div style="color: #000000">x</div>')("div")).toBe("#7d7d7d");
  });

  it("darkens theme text on a white table of the mail; cells get nothing", () => {
    const get = adapt('<table bgcolor="white"><tr><td>x</td></tr></table>');
    expect(get("table")).toBe(toHex(c("rgb(110, 118, 132)")));
    expect(get("td")).toBeNull();
  });

  it("gives a mail's own pairing back inside an adjusted ancestor", () => {
    const get = adapt(
      '<div style="color:#000"><table bgcolor="white"><tr><td>x</td></tr></table></div>',
    );
    expect(get("div")).toBe("#7d7d7d");
    expect(get("table")).toBe("#000000");
  });

  it("adjusts a link only where the mail set the background", () => {
    expect(adapt('<a href="#">x</a>')("a")).toBeNull();
    const get = adapt('<table bgcolor="#ffffff"><tr><td><a href="#">x</a></td></tr></table>');
    expect(get("a")).toBe(toHex(c("rgb(0, 114, 229)")));
  });

  it("reads font colour attributes and inline backgrounds on the light theme", () => {
    expect(adapt('<font color="white">x</font>', light)("font")).toBe(
      toHex(c("rgb(117, 117, 117)")),
    );
    expect(adapt('<div style="background: black">x</div>', light)("div")).toBe(
      toHex(c("rgb(118, 118, 126)")),
    );
  });

  it("never touches a pairing the mail chose itself", () => {
    const get = adapt('<div style="background:#111;color:#222">x</div>');
    expect(get("div")).toBe("#222222");
  });

  it.each([
    '<div style="background: transparent">x</div>',
    '<div style="background-color: nonsense">x</div>',
    '<table bgcolor="ffffff"><tr><td>x</td></tr></table>',
  ])("counts %s as no background", (html) => {
    const out = adaptMailColors(html, dark);
    expect(out).not.toMatch(/(^|[\s;"])color:/);
  });

  it("keeps the other declarations of a style it writes to", () => {
    const out = adaptMailColors('<p style="font-weight: bold; color: black">x</p>', dark);
    expect(out).toContain("font-weight: bold");
    expect(out).not.toContain("black");
  });

  it("uses a transparent theme background as opaque black", () => {
    const theme = { background: "rgba(0, 0, 0, 0)", text: "#eeeeee" };
    expect(adapt('<div style="color:#000">x</div>', theme)("div")).not.toBeNull();
  });

  it("returns the input unchanged without usable theme colours", () => {
    const html = "<p style='color:black'>x";
    expect(adaptMailColors(html, { background: "nonsense", text: "#fff" })).toBe(html);
    expect(adaptMailColors(html, { background: "#000", text: "" })).toBe(html);
  });

  it("drops document wrappers but keeps their content", () => {
    const out = adaptMailColors("<html><head></head><body><p>hi</p></body></html>", dark);
    expect(out).toBe("<p>hi</p>");
  });
});

describe("readCssVariableColor", () => {
  it("reads the computed colour and removes its probe", () => {
    const before = document.body.childElementCount;
    expect(typeof readCssVariableColor("--bg-base")).toBe("string");
    expect(document.body.childElementCount).toBe(before);
  });
});

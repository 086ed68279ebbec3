// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import {
  isRemoteReference,
  mailFrameContentPolicy,
  sanitizeMailHtml,
  stripRemoteContent,
} from "./mailSanitize";

const fragment = (html: string) => {
  const t = document.createElement("template");
  t.innerHTML = html;
  return t.content;
};

describe("sanitizeMailHtml", () => {
  it("keeps the body content and inline styles, drops head, scripts, handlers and data attributes", () => {
    const out = sanitizeMailHtml(
      "<html><head><title>T</title><meta charset='x'><style>p{color:red}</style></head>" +
        "<body><p style='color: blue' data-track='1' onclick='x()' onload='y()'>Hi</p>" +
        "<script>alert(1)</script><iframe src='x'></iframe><object data='x'></object><embed src='x'>" +
        "<a href='javascript:alert(1)'>j</a><img src=x onerror='alert(1)'></body></html>",
    );
    expect(out).toBe('<p style="color: blue">Hi</p><a>j</a><img src="x">');
  });
});

describe("isRemoteReference", () => {
  it.each([
    ["https://e.test/x", true],
    ["HTTP://e.test/x", true],
    ["//e.test/x", true],
    ["\\\\e.test/x", true],
    ["  \u0001https://e.test/x", true],
    ["ht\ttp://e.test/x", true],
    ["cid:part1", false],
    ["data:image/png;base64,AA", false],
    ["images/x.png", false],
    ["#frag", false],
  ])("%j → %s", (value, want) => {
    expect(isRemoteReference(value)).toBe(want);
  });
});

describe("stripRemoteContent", () => {
  it("removes remote image sources, keeping an img with alt text, and counts each img once", () => {
    const { html, blocked } = stripRemoteContent(
      '<img src="https://t.test/p.gif" alt="Logo">' +
        '<img src="https://t.test/a.gif">' +
        '<img src="http://t.test/b.gif" alt="">' +
        '<img srcset="https://t.test/c.png 2x">' +
        '<img src="https://t.test/d.png" srcset="https://t.test/d2.png 2x" alt="D">' +
        '<img src="cid:inline1"><img src="data:image/png;base64,AA">',
    );
    expect(blocked).toBe(5);
    const imgs = Array.from(fragment(html).querySelectorAll("img"));
    expect(imgs.map((i) => i.outerHTML)).toEqual([
      '<img alt="Logo">',
      '<img alt="D">',
      '<img src="cid:inline1">',
      '<img src="data:image/png;base64,AA">',
    ]);
  });

  it("blocks the forms a plain prefix check misses", () => {
    const { html, blocked } = stripRemoteContent(
      '<img src="//t.test/a.gif">' +
        '<img src="ok.png" srcset="ok.png 1x, https://t.test/b.png 2x" alt="b">' +
        '<img src=" HTTPS://t.test/c.gif" alt="c">' +
        '<svg><image href="https://t.test/s.png"></image><use xlink:href="https://t.test/u.svg#i"></use></svg>' +
        '<table background="https://t.test/bg.png"><tr><td>x</td></tr></table>' +
        '<input type="image" src="https://t.test/i.png">',
    );
    expect(blocked).toBe(3);
    expect(html).not.toMatch(/t\.test/);
    expect(html).toContain('<img src="ok.png" alt="b">');
  });

  it("strips remote sources of media and removes every link element", () => {
    const { html, blocked } = stripRemoteContent(
      '<video src="https://t.test/v.mp4" poster="https://t.test/p.jpg"><source src="https://t.test/s.mp4" srcset="https://t.test/s2"></video>' +
        '<audio src="https://t.test/a.mp3"></audio><link rel="stylesheet" href="local.css"><p>x</p>',
    );
    expect(blocked).toBe(0);
    expect(html).toBe("<video><source></video><audio></audio><p>x</p>");
  });

  it.each([
    [
      "background: url(https://t.test/bg.png) no-repeat; color: red",
      "background: none no-repeat; color: red",
    ],
    ["background-image: url( 'HTTP://t.test/a.png' )", "background-image: none"],
    ['background: url("//t.test/a.png")', "background: none"],
    [
      "background-image: image-set('https://t.test/a.png' 1x)",
      'background-image: image-set("" 1x)',
    ],
    ["background: url(cid:abc)", "background: url(cid:abc)"],
  ])("rewrites the style %j", (style, want) => {
    const { html } = stripRemoteContent(`<div style="${style.replace(/"/g, "&quot;")}">x</div>`);
    expect((fragment(html).firstElementChild as Element).getAttribute("style")).toBe(want);
  });

  it("sees through CSS escapes", () => {
    const escapedAddress = stripRemoteContent(
      '<div style="background: url(\\68ttps://t.test/x.png)">x</div>',
    );
    expect(escapedAddress.html).toBe('<div style="background: none">x</div>');
    // An escaped function name is beyond the rewrite: the whole style goes.
    const escapedName = stripRemoteContent(
      '<div style="background: u\\72l(https://t.test/x.png)">x</div>',
    );
    expect(escapedName.html).toBe("<div>x</div>");
  });

  it("leaves links to click and mail without remote content alone", () => {
    const html = '<p>Hi <a href="https://example.test/">site</a> <img src="cid:x" alt="i"></p>';
    expect(stripRemoteContent(html)).toEqual({ html, blocked: 0 });
  });
});

describe("mailFrameContentPolicy", () => {
  it("admits remote images only when allowed", () => {
    expect(mailFrameContentPolicy(false)).toContain("img-src data: cid:;");
    expect(mailFrameContentPolicy(false)).not.toContain("https:");
    expect(mailFrameContentPolicy(true)).toContain("img-src data: cid: http: https:");
  });
});

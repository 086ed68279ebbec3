// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { buildPrintDocument, type PrintThread } from "./printDocument";

const thread: PrintThread = {
  subject: "Plan <b>now</b>",
  participants: ["Ada <ada@example.test>", "Bob <bob@example.test>"],
  lastMessageAt: new Date(2026, 4, 20, 9, 5).getTime(),
  snippet: "See you",
};
const parse = (html: string) => new DOMParser().parseFromString(html, "text/html");

describe("buildPrintDocument", () => {
  it("prints the header as text, never as markup", () => {
    const doc = parse(buildPrintDocument(thread, null, "en-US"));
    expect(doc.title).toBe("Plan <b>now</b>");
    expect(doc.querySelector(".print-header h1")?.textContent).toBe("Plan <b>now</b>");
    expect(doc.querySelector("b")).toBeNull();
    const lines = Array.from(doc.querySelectorAll(".print-header p")).map((p) => p.textContent);
    expect(lines).toEqual([
      "From: Ada <ada@example.test>",
      `Date: ${new Date(thread.lastMessageAt).toLocaleString("en-US")}`,
    ]);
  });

  it("prints the sanitized html, else the text, else the snippet or a placeholder", () => {
    const html = parse(
      buildPrintDocument(thread, {
        html: '<p>Hi<script>x()</script><img src="https://i.test/a.png"></p>',
      }),
    );
    expect(html.querySelector("script")).toBeNull();
    expect(html.querySelector("img")?.getAttribute("src")).toBe("https://i.test/a.png");

    const text = parse(buildPrintDocument(thread, { html: null, text: "a < b\nc" }));
    expect(text.querySelector("pre")?.textContent).toBe("a < b\nc");

    expect(parse(buildPrintDocument(thread, {})).body.lastElementChild?.textContent).toBe(
      "See you",
    );
    const bare = { ...thread, subject: "", participants: [], snippet: "" };
    const doc = parse(buildPrintDocument(bare, undefined));
    expect(doc.title).toBe("(no subject)");
    expect(doc.body.lastElementChild?.textContent).toBe("No content.");
    expect(doc.querySelector(".print-header p")?.textContent).toBe("From: Unknown");
  });
});

import { describe, expect, it } from "vitest";

import {
  attachmentLabel,
  defaultAttachmentFileName,
  defaultEmlFileName,
  escapePrintText,
  formatAttachmentSize,
  sanitizeFileName,
} from "./messageFiles";

describe("file names from a mail", () => {
  it.each([
    ["Re: Q1/Q2 plan?", "Re_ Q1_Q2 plan_"],
    ['a\\b*c"d<e>f|g', "a_b_c_d_e_f_g"],
    ["../../.bashrc", ".._.._.bashrc"],
    ["  report\u0000\n\r\u007f\u0085.pdf\t ", "report.pdf"],
    ["..", ""],
    ["   ", ""],
    ["x".repeat(130), "x".repeat(120)],
    ["😀".repeat(121), "😀".repeat(120)],
  ])("%j → %j", (name, want) => {
    expect(sanitizeFileName(name)).toBe(want);
  });

  it("offers an eml name from the subject, or message.eml", () => {
    expect(defaultEmlFileName("Re: Q1/Q2 plan?")).toBe("Re_ Q1_Q2 plan_.eml");
    expect(defaultEmlFileName(" / ")).toBe("_.eml");
    expect(defaultEmlFileName(" \u0001 ")).toBe("message.eml");
  });

  it("labels attachments by name or position and offers a safe default name", () => {
    expect(attachmentLabel({ index: 0, filename: null })).toBe("attachment-1");
    expect(attachmentLabel({ index: 2, filename: "" })).toBe("attachment-3");
    expect(defaultAttachmentFileName({ index: 0, filename: "/etc/passwd" })).toBe("_etc_passwd");
    expect(defaultAttachmentFileName({ index: 1, filename: "\u0007" })).toBe("attachment-2");
  });
});

describe("formatAttachmentSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5452595, "5.2 MB"],
  ])("%i bytes → %s", (n, want) => {
    expect(formatAttachmentSize(n)).toBe(want);
  });
});

describe("escapePrintText", () => {
  it("escapes markup, ampersands first, and keeps quotes", () => {
    expect(escapePrintText(`<b>Tom & "Jerry"</b> &lt;`)).toBe(
      `&lt;b&gt;Tom &amp; "Jerry"&lt;/b&gt; &amp;lt;`,
    );
  });
});

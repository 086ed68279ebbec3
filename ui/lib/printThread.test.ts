// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { PRINT_FRAME_LINGER_MS, printThread } from "./messageSaving";

afterEach(() => vi.useRealTimers());

describe("printThread", () => {
  it("prints the newest body from a hidden script-less frame and removes it afterwards", () => {
    vi.useFakeTimers();
    printThread(
      { subject: "<b>Plan</b>", participants: [], lastMessageAt: 0, snippet: "" },
      { html: '<p onclick="x()">Hi</p><script>x()</script>' },
    );
    const frame = document.querySelector<HTMLIFrameElement>("iframe.print-frame")!;
    expect(frame.getAttribute("sandbox")).toBe("allow-same-origin allow-modals");
    expect(frame.srcdoc).toContain("<h1>&lt;b&gt;Plan&lt;/b&gt;</h1>");
    expect(frame.srcdoc).not.toMatch(/onclick|<script/);

    const print = vi.fn();
    Object.defineProperty(frame, "contentWindow", { value: { focus: () => {}, print } });
    frame.dispatchEvent(new Event("load"));
    expect(print).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(PRINT_FRAME_LINGER_MS - 1);
    expect(frame.isConnected).toBe(true);
    vi.advanceTimersByTime(1);
    expect(frame.isConnected).toBe(false);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { setTransport } from "../../lib/ipc";
import { settingsStore } from "../../lib/settingsStore";
import { MailHtmlFrame } from "./MailHtmlFrame";

beforeEach(() => {
  settingsStore.setState(settingsStore.getInitialState(), true);
  setTransport(async () => ({ ok: true, value: null }));
});
afterEach(() => {
  cleanup();
  setTransport(null);
});

const MAIL =
  "<html><head><title>T</title><style>p{color:red}</style></head><body>" +
  '<p id="p" onclick="alert(1)">Hello <script>window.ran = 1</script>' +
  '<img src="https://t.test/pixel.gif"><img src="https://t.test/logo.png" alt="Logo"></p>' +
  "</body></html>";

const frameDoc = () => screen.getByTitle<HTMLIFrameElement>("Email content").contentDocument!;

describe("MailHtmlFrame", () => {
  it("shows the mail sanitized and stripped in a script-less frame, with a banner", () => {
    render(<MailHtmlFrame html={MAIL} uid={9} />);
    const frame = screen.getByTitle<HTMLIFrameElement>("Email content");
    expect(frame.getAttribute("sandbox")).toBe("allow-same-origin allow-popups");
    expect(frameDoc().querySelector("base")?.getAttribute("target")).toBe("_blank");
    const body = frameDoc().body.innerHTML;
    expect(body).toContain("Hello");
    expect(body).not.toMatch(/script|onclick|<title|t\.test/);
    expect(frameDoc().querySelector('img[alt="Logo"]')).not.toBeNull();
    const policy = frameDoc().querySelector('meta[http-equiv="Content-Security-Policy"]');
    expect(policy?.getAttribute("content")).toContain("img-src data: cid:;");
    expect(screen.getByText(/2 images blocked to prevent tracking pixels\./)).toBeTruthy();
  });

  it("loads the remote images of this message only after Load images", () => {
    render(<MailHtmlFrame html={MAIL} uid={9} />);
    act(() => fireEvent.click(screen.getByText("Load images")));
    expect(settingsStore.getState().allowedImageUids).toEqual([9]);
    expect(screen.queryByText("Load images")).toBeNull();
    expect(frameDoc().querySelectorAll('img[src^="https://t.test/"]')).toHaveLength(2);
    expect(
      frameDoc()
        .querySelector('meta[http-equiv="Content-Security-Policy"]')
        ?.getAttribute("content"),
    ).toContain("https:");
  });

  it.each([
    ["never", false],
    ["always", false],
    ["ask", true],
  ] as const)("with remote images %s shows the banner: %s", (mode, shown) => {
    settingsStore.setState({ remoteImages: mode });
    render(<MailHtmlFrame html={MAIL} uid={1} />);
    expect(screen.queryByText("Load images") !== null).toBe(shown);
  });
});

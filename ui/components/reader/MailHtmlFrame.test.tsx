// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { setTransport } from "../../lib/ipc";
import { settingsStore } from "../../lib/settingsStore";
import { MailHtmlFrame } from "./MailHtmlFrame";

let calls: { cmd: string; args: Record<string, unknown> }[];

beforeEach(() => {
  settingsStore.setState(settingsStore.getInitialState(), true);
  calls = [];
  setTransport(async (cmd, args) => {
    calls.push({ cmd, args: args as Record<string, unknown> });
    return { ok: true, value: null };
  });
});
afterEach(() => {
  cleanup();
  setTransport(null);
});

const MAIL =
  "<html><head><title>T</title><style>p{color:red}</style></head><body>" +
  '<p id="p" onclick="alert(1)">Hello <script>window.ran = 1</script>' +
  '<img src="https://t.test/pixel.gif"><img src="https://t.test/logo.png" alt="Logo"></p>' +
  '<a id="web" href="HTTPS://example.test/x"><img id="inside" src="data:image/png;base64,AA=="></a>' +
  '<a id="frag" href="#top">top</a><a id="rel" href="page.html">rel</a></body></html>';

const frameDoc = () => screen.getByTitle<HTMLIFrameElement>("Email content").contentDocument!;
const opened = () => calls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args.url);

describe("MailHtmlFrame", () => {
  it("shows the mail sanitized and stripped in a script-less frame, with a banner", () => {
    render(<MailHtmlFrame html={MAIL} uid={9} />);
    const frame = screen.getByTitle<HTMLIFrameElement>("Email content");
    expect(frame.getAttribute("sandbox")).toBe("allow-same-origin");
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

  it("hands web links to the opener unchanged and drops every other link", () => {
    render(<MailHtmlFrame html={MAIL} uid={9} />);
    const doc = frameDoc();
    for (const id of ["inside", "frag", "rel"]) {
      const event = new MouseEvent("click", { bubbles: true, cancelable: true });
      doc.getElementById(id)!.dispatchEvent(event);
      expect(event.defaultPrevented).toBe(true);
    }
    expect(opened()).toEqual(["HTTPS://example.test/x"]);
  });
});

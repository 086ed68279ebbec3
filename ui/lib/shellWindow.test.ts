import { afterEach, describe, expect, it } from "vitest";

import { receive, setTransport } from "./ipc";
import { dialog, notification } from "./shellPlugins";
import { mainWindow } from "./shellWindow";

type Sent = { cmd: string; args: Record<string, unknown> };

function fakeShell(answer: (s: Sent) => unknown = () => null) {
  const sent: Sent[] = [];
  setTransport(async (cmd, args) => {
    const s = { cmd, args };
    sent.push(s);
    return { ok: true, value: answer(s) };
  });
  return sent;
}

const closeRequest = () =>
  receive(JSON.stringify({ kind: "event", event: "window:close-requested", payload: null }));
const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => setTransport(null));

describe("mainWindow", () => {
  it("sends physical sizes and positions to the main window", async () => {
    const sent = fakeShell();
    await mainWindow.setSize({ width: 1280, height: 840 });
    await mainWindow.setPosition({ x: -10, y: 20 });
    expect(sent).toEqual([
      { cmd: "plugin:window|set_size", args: { label: "main", width: 1280, height: 840 } },
      { cmd: "plugin:window|set_position", args: { label: "main", x: -10, y: 20 } },
    ]);
  });

  it("closes on a close request only when the handler does not prevent it", async () => {
    const sent = fakeShell((s) => (s.cmd === "plugin:event|listen" ? 7 : null));
    let prevent = true;
    const unlisten = await mainWindow.onCloseRequested(async (e) => {
      if (prevent) e.preventDefault();
    });
    expect(sent[0]).toEqual({
      cmd: "plugin:event|listen",
      args: { event: "window:close-requested" },
    });
    closeRequest();
    await settle();
    expect(sent.some((s) => s.cmd === "plugin:window|close")).toBe(false);
    prevent = false;
    closeRequest();
    await settle();
    expect(sent.filter((s) => s.cmd === "plugin:window|close")).toHaveLength(1);
    unlisten();
    closeRequest();
    await settle();
    expect(sent.filter((s) => s.cmd === "plugin:window|close")).toHaveLength(1);
    expect(sent.at(-1)).toEqual({
      cmd: "plugin:event|unlisten",
      args: { event: "window:close-requested", eventId: 7 },
    });
  });

  it("hands resize payloads to the handler", async () => {
    fakeShell(() => 1);
    const sizes: unknown[] = [];
    await mainWindow.onResized((s) => sizes.push(s));
    receive(
      JSON.stringify({ kind: "event", event: "window:resized", payload: { width: 5, height: 6 } }),
    );
    expect(sizes).toEqual([{ width: 5, height: 6 }]);
  });
});

describe("shell plugins", () => {
  it("passes dialog and notification options as they are", async () => {
    const sent = fakeShell((s) => (s.cmd === "plugin:dialog|open" ? ["/a", "/b"] : null));
    const filters = [{ name: "Mail", extensions: ["eml"] }];
    expect(await dialog.open({ multiple: true, filters })).toEqual(["/a", "/b"]);
    await notification.sendNotification({ title: "New message", body: "a <b>" });
    expect(sent.map((s) => [s.cmd, s.args])).toEqual([
      ["plugin:dialog|open", { multiple: true, filters }],
      ["plugin:notification|notify", { title: "New message", body: "a <b>" }],
    ]);
  });
});

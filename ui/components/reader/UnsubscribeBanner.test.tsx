// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { UnsubscribeInfo } from "../../lib/api";
import { setTransport } from "../../lib/ipc";
import { useToastStore } from "../../lib/toastStore";
import { UnsubscribeBanner } from "./UnsubscribeBanner";

let calls: { cmd: string; args: Record<string, unknown> }[];
let answer: (cmd: string) => { ok: true; value: null } | { ok: false; error: string };

beforeEach(() => {
  useToastStore.setState({ toasts: [] });
  calls = [];
  answer = () => ({ ok: true, value: null });
  setTransport(async (cmd, args) => {
    calls.push({ cmd, args: args as Record<string, unknown> });
    return answer(cmd);
  });
});
afterEach(() => {
  cleanup();
  setTransport(null);
});

const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);
const info = (over: Partial<UnsubscribeInfo>): UnsubscribeInfo => ({
  mailto: null,
  http: null,
  oneClick: false,
  ...over,
});

async function click(label: string) {
  await act(async () => {
    fireEvent.click(screen.getByText(label));
  });
}

describe("UnsubscribeBanner", () => {
  it("unsubscribes in one click and then says so without a button", async () => {
    render(
      <UnsubscribeBanner
        info={info({ http: "https://l.test/u?x=1", oneClick: true })}
        senderLabel="Weekly"
        onMailto={() => {}}
      />,
    );
    await click("Unsubscribe");
    expect(calls).toEqual([
      { cmd: "unsubscribe_one_click", args: { url: "https://l.test/u?x=1" } },
    ]);
    expect(screen.getByText("You're unsubscribed from Weekly.")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
    expect(toasts()).toEqual([["success", "Unsubscribed from Weekly"]]);
  });

  it("marks a refused request as failed and lets the user try again", async () => {
    answer = () => ({
      ok: false,
      error: "config: unsubscribe one-click: 405 Method Not Allowed: no",
    });
    render(
      <UnsubscribeBanner
        info={info({ http: "https://l.test/u", oneClick: true })}
        senderLabel="Weekly"
        onMailto={() => {}}
      />,
    );
    await click("Unsubscribe");
    expect(screen.getByText("failed").getAttribute("title")).toBe(
      "config: unsubscribe one-click: 405 Method Not Allowed: no",
    );
    expect(toasts()[0][1]).toBe(
      "Unsubscribe failed: config: unsubscribe one-click: 405 Method Not Allowed: no",
    );
    await click("Unsubscribe");
    expect(calls).toHaveLength(2);
  });

  it("prepares an e-mail for a one-click list with only a mailto target", async () => {
    const onMailto = vi.fn();
    render(
      <UnsubscribeBanner
        info={info({ mailto: "mailto:leave@l.test?subject=bye", oneClick: true })}
        senderLabel="Weekly"
        onMailto={onMailto}
      />,
    );
    await click("Unsubscribe");
    expect(onMailto).toHaveBeenCalledWith("leave@l.test", "bye", "unsubscribe");
    expect(calls).toEqual([]);
  });

  it("opens a web target without one-click in the browser, never calling the command", async () => {
    render(
      <UnsubscribeBanner
        info={info({ http: "https://l.test/page" })}
        senderLabel="W"
        onMailto={() => {}}
      />,
    );
    await click("Unsubscribe in browser");
    expect(calls).toEqual([
      { cmd: "plugin:opener|open_url", args: { url: "https://l.test/page" } },
    ]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore } from "zustand/vanilla";

import { attachCloseHandler } from "./closeHandler";
import { syncLaunchAtLogin } from "./launchAtLogin";
import type { CloseRequestedEvent } from "./shellWindow";
import { inboxUnreadTotal, publishUnreadBadge, type BadgeFolder } from "./unreadBadge";

const flush = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  for (const level of ["log", "warn", "error"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const inbox = (name: string, path: string, unreadCount?: number): BadgeFolder => ({
  specialUse: "inbox",
  name,
  path,
  unreadCount,
});

describe("inboxUnreadTotal", () => {
  it("adds the inboxes only, leaving out spam and junk as whole words in name or path", () => {
    const folders: BadgeFolder[] = [
      inbox("Inbox", "INBOX", 3),
      inbox("Inbox", "Other/INBOX", 4),
      inbox("Junk", "INBOX.Junk", 50),
      inbox("Inbox", "Spam/Inbox", 60),
      inbox("SPAM mail", "X", 70),
      inbox("Spammers", "Junkyard", 5), // only parts of longer words
      inbox("Inbox", "Never", undefined),
      { specialUse: "sent", name: "Sent", path: "Sent", unreadCount: 9 },
      { name: "Work", path: "Work", unreadCount: 9 },
    ];
    expect(inboxUnreadTotal(folders)).toBe(12);
  });
});

describe("publishUnreadBadge", () => {
  function setup(enabled = true) {
    const accounts = createStore<{ folders: BadgeFolder[] }>(() => ({ folders: [] }));
    const settings = createStore<{ taskbarBadgeEnabled: boolean; other: number }>(() => ({
      taskbarBadgeEnabled: enabled,
      other: 0,
    }));
    const setBadge = vi.fn((_n: number) => Promise.resolve(null));
    publishUnreadBadge({ accounts, settings, setBadge });
    return { accounts, settings, setBadge };
  }

  it("clears the badge at once, then publishes each new total once", async () => {
    const { accounts, settings, setBadge } = setup();
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 7)] });
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 7), { name: "A", path: "A" }] });
    settings.setState({ other: 1 });
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 150)] });
    await flush();
    expect(setBadge.mock.calls).toEqual([[0], [7], [150]]);
  });

  it("publishes 0 once while turned off and the total when turned on", async () => {
    const { accounts, settings, setBadge } = setup(false);
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 4)] });
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 5)] });
    settings.setState({ taskbarBadgeEnabled: true });
    await flush();
    expect(setBadge.mock.calls).toEqual([[0], [5]]);
  });

  it("does not retry a failed publication", async () => {
    const { accounts, setBadge } = setup();
    await flush();
    setBadge.mockImplementationOnce(() => Promise.reject("config: no main window"));
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 2)] });
    await flush();
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 2)] });
    await flush();
    expect(setBadge.mock.calls).toEqual([[0], [2]]);
    expect(console.warn).toHaveBeenCalledWith("[badge] failed", 2, "config: no main window");
  });

  it("starts each call after the one before has answered, so the last total stays", async () => {
    const { accounts, setBadge } = setup();
    await flush();
    const applied: number[] = [];
    let answerSlowCall = () => {};
    setBadge.mockImplementation(async (n: number) => {
      if (n === 3) await new Promise<void>((r) => (answerSlowCall = r));
      applied.push(n);
      return null;
    });
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 3)] });
    accounts.setState({ folders: [inbox("Inbox", "INBOX", 4)] });
    await flush();
    expect(setBadge.mock.calls).toEqual([[0], [3]]);
    answerSlowCall();
    await flush();
    expect(applied).toEqual([3, 4]);
  });
});

describe("syncLaunchAtLogin", () => {
  function fakeAutostart(registered: boolean) {
    const calls: string[] = [];
    return {
      calls,
      autostart: {
        isEnabled: vi.fn(async () => registered),
        enable: vi.fn(async () => void calls.push("enable")),
        disable: vi.fn(async () => void calls.push("disable")),
      },
    };
  }

  it.each([
    [true, false, ["enable"]],
    [false, true, ["disable"]],
    [true, true, []],
    [false, false, []],
  ])("setting %s, registered %s: %j at start", async (wanted, registered, expected) => {
    const { autostart, calls } = fakeAutostart(registered);
    syncLaunchAtLogin(
      createStore(() => ({ launchAtLogin: wanted })),
      autostart,
    );
    await flush();
    expect(calls).toEqual(expected);
  });

  it("follows changes of the setting without asking first", async () => {
    const { autostart, calls } = fakeAutostart(false);
    const settings = createStore(() => ({ launchAtLogin: false, theme: "dark" }));
    syncLaunchAtLogin(settings, autostart);
    await flush();
    settings.setState({ launchAtLogin: true });
    settings.setState({ theme: "light" });
    settings.setState({ launchAtLogin: false });
    await flush();
    expect(calls).toEqual(["enable", "disable"]);
    expect(autostart.isEnabled).toHaveBeenCalledTimes(1);
  });

  it("logs failures of the start-up sync and of a toggle", async () => {
    const { autostart } = fakeAutostart(false);
    autostart.isEnabled.mockRejectedValueOnce("no session bus");
    autostart.enable.mockRejectedValueOnce("read-only");
    const settings = createStore(() => ({ launchAtLogin: false }));
    syncLaunchAtLogin(settings, autostart);
    settings.setState({ launchAtLogin: true });
    await flush();
    expect(console.error).toHaveBeenCalledWith("autostart initial sync failed:", "no session bus");
    expect(console.error).toHaveBeenCalledWith("autostart toggle failed:", "read-only");
  });
});

describe("attachCloseHandler", () => {
  async function requestClose(closeToTray: boolean) {
    let handler: ((e: CloseRequestedEvent) => void) | undefined;
    const hide = vi.fn(async () => null);
    const quit = vi.fn(async () => null);
    await attachCloseHandler({
      closeToTray: () => closeToTray,
      onCloseRequested: async (h) => {
        handler = h;
        return () => {};
      },
      hide,
      quit,
    });
    const preventDefault = vi.fn();
    handler?.({ preventDefault, isPreventDefault: () => false });
    return { hide, quit, preventDefault };
  }

  it("hides the window with close to tray on", async () => {
    const { hide, quit, preventDefault } = await requestClose(true);
    expect([
      preventDefault.mock.calls.length,
      hide.mock.calls.length,
      quit.mock.calls.length,
    ]).toEqual([1, 1, 0]);
  });

  it("quits with close to tray off", async () => {
    const { hide, quit, preventDefault } = await requestClose(false);
    expect([
      preventDefault.mock.calls.length,
      hide.mock.calls.length,
      quit.mock.calls.length,
    ]).toEqual([1, 0, 1]);
  });

  it("logs when it cannot subscribe", async () => {
    await attachCloseHandler({
      closeToTray: () => true,
      onCloseRequested: () => Promise.reject("refused"),
      hide: async () => null,
      quit: async () => null,
    });
    expect(console.error).toHaveBeenCalledWith("onCloseRequested failed:", "refused");
  });
});

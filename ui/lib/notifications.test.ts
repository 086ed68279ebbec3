import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { notifyNewMail, type NotifyEnvironment } from "./notifications";
import { settingsStore } from "./settingsStore";
import { startMailCore, type MailCore } from "./testing/mailCore";

let core: MailCore;
let granted: boolean;
let answer: string;
beforeEach(() => {
  core = startMailCore();
  granted = false;
  answer = "granted";
  core.on("plugin:notification|is_permission_granted", () => granted);
  core.on("plugin:notification|request_permission", () => answer);
  core.on("plugin:notification|notify", () => null);
});
afterEach(() => core.close());

const away: NotifyEnvironment = { now: () => new Date(2026, 11, 16, 12, 0), inView: () => false };
const shown = () => core.argsOf("plugin:notification|notify");
const asked = () => core.argsOf("plugin:notification|request_permission").length;

describe("notifyNewMail", () => {
  it("names the count in the title and the newest sender and subject in the body", async () => {
    await notifyNewMail("Plans", "Ann <ann@x.test>", 3, away);
    await notifyNewMail("Hi", "Bob", 1, away);
    expect(shown()).toEqual([
      { title: "3 new messages", body: "Ann <ann@x.test>: Plans" },
      { title: "New message", body: "Bob — Hi" },
    ]);
  });

  it.each([
    ["notifications are off", { notificationsEnabled: false }, away],
    [
      "quiet hours hold",
      { quietHoursEnabled: true, quietHoursStart: "11:00", quietHoursEnd: "13:00" },
      away,
    ],
    ["the window is in view", {}, { ...away, inView: (): boolean => true }],
  ])("shows nothing when %s", async (_name, settings, env) => {
    settingsStore.setState(settings);
    await notifyNewMail("s", "f", 1, env);
    expect(shown()).toEqual([]);
  });

  it("notifies outside quiet hours that are switched on", async () => {
    settingsStore.setState({
      quietHoursEnabled: true,
      quietHoursStart: "22:00",
      quietHoursEnd: "08:00",
    });
    await notifyNewMail("s", "f", 1, away);
    expect(shown()).toHaveLength(1);
  });

  it("asks for permission once per page life and keeps a refusal", async () => {
    answer = "denied";
    await notifyNewMail("s", "f", 1, away);
    await notifyNewMail("s", "f", 1, away);
    expect(asked()).toBe(1);
    expect(shown()).toEqual([]);
  });

  it("does not ask when permission is granted already, and survives a failing show", async () => {
    granted = true;
    core.on("plugin:notification|notify", () => {
      throw "config: no desktop session";
    });
    await expect(notifyNewMail("s", "f", 1, away)).resolves.toBeUndefined();
    expect(asked()).toBe(0);
    expect(console.warn).toHaveBeenCalledWith(
      "sendNotification failed:",
      "config: no desktop session",
    );
  });
});

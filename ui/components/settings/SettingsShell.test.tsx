// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { getSettings } from "../../lib/settings";
import { settingsStore } from "../../lib/settingsStore";
import { startMailCore, type MailCore } from "../../lib/testing/mailCore";
import { useToastStore } from "../../lib/toastStore";
import { MainLayout } from "../layout/MainLayout";
import { AppearanceSettings } from "./AppearanceSettings";
import { GeneralSettings } from "./GeneralSettings";
import { SettingsShell } from "./SettingsShell";

let core: MailCore;
beforeEach(() => {
  core = startMailCore();
  window.matchMedia ??= (() => ({ matches: true })) as unknown as typeof window.matchMedia;
});
afterEach(() => {
  cleanup();
  core.close();
});

const settled = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const stored = async (key: string) => (await getSettings([key]))[key];
const radio = (row: string, label: string) => {
  const rowEl = screen.getByText(row, { selector: ".settings-row-label" }).closest(".settings-row");
  const found = Array.from(rowEl!.querySelectorAll<HTMLElement>('[role="radio"]')).find(
    (r) => r.textContent === label,
  );
  if (!found) throw new Error(`no ${label} in ${row}`);
  return found;
};
const checked = (row: string, label: string) => radio(row, label).getAttribute("aria-checked");
const errors = () =>
  useToastStore
    .getState()
    .toasts.filter((t) => t.kind === "error")
    .map((t) => t.message);

describe("SettingsShell", () => {
  it("lists the seven sections in order and starts on Accounts at every opening", () => {
    act(() => settingsStore.getState().openSettings());
    render(<MainLayout />);
    const nav = screen.getByRole("navigation", { name: "Settings sections" });
    expect(Array.from(nav.querySelectorAll("button")).map((b) => b.textContent)).toEqual([
      "Accounts",
      "Signature",
      "Appearance",
      "General",
      "Rules",
      "Keyboard",
      "About",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Keyboard" }));
    expect(screen.getByRole("button", { name: "Keyboard" }).getAttribute("aria-current")).toBe(
      "page",
    );
    fireEvent.click(screen.getByRole("button", { name: "Close settings" }));
    expect(settingsStore.getState().settingsOpen).toBe(false);
    act(() => settingsStore.getState().openSettings());
    expect(screen.getByRole("button", { name: "Accounts" }).getAttribute("aria-current")).toBe(
      "page",
    );
  });

  it("shows the current section's content only", () => {
    render(<SettingsShell />);
    fireEvent.click(screen.getByRole("button", { name: "General" }));
    expect(screen.getByRole("heading", { name: "General" })).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Appearance" })).toBeNull();
  });
});

describe("AppearanceSettings", () => {
  it("shows a stored bottom reading pane as Off and stores off when Off is chosen", async () => {
    settingsStore.setState({ readingPane: "bottom" });
    render(<AppearanceSettings />);
    expect(checked("Reading pane", "Off")).toBe("true");
    expect(checked("Reading pane", "Right")).toBe("false");
    fireEvent.click(radio("Reading pane", "Off"));
    await settled();
    expect(settingsStore.getState().readingPane).toBe("off");
    expect(await stored("reading_pane")).toBe("off");
  });

  it("applies a chosen theme to the page at once and stores it", async () => {
    render(<AppearanceSettings />);
    fireEvent.click(radio("Theme", "Black"));
    expect(document.documentElement.classList.contains("black")).toBe(true);
    await settled();
    expect(await stored("theme")).toBe("black");
  });
});

describe("GeneralSettings", () => {
  it("shows the quiet hours fields only while on, with their defaults", async () => {
    render(<GeneralSettings />);
    expect(screen.queryByLabelText("Quiet hours start")).toBeNull();
    fireEvent.click(radio("Quiet hours", "On"));
    expect((screen.getByLabelText("Quiet hours start") as HTMLInputElement).value).toBe("22:00");
    expect((screen.getByLabelText("Quiet hours end") as HTMLInputElement).value).toBe("08:00");
    fireEvent.change(screen.getByLabelText("Quiet hours end"), { target: { value: "07:30" } });
    await settled();
    expect(await stored("quiet_hours_enabled")).toBe("1");
    expect(await stored("quiet_hours_end")).toBe("07:30");
  });

  it("stores the inverted mark-read setting", async () => {
    render(<GeneralSettings />);
    expect(checked("Mark messages as read on open", "On")).toBe("true");
    fireEvent.click(radio("Mark messages as read on open", "Off"));
    await settled();
    expect(settingsStore.getState().dontMarkReadOnOpen).toBe(true);
    expect(await stored("dont_mark_read_on_open")).toBe("1");
    expect(checked("Mark messages as read on open", "Off")).toBe("true");
  });

  it("stores sync interval and undo send as numbers of their unit", async () => {
    render(<GeneralSettings />);
    expect(checked("Sync interval", "30s")).toBe("true");
    fireEvent.click(radio("Sync interval", "5m"));
    fireEvent.click(radio("Undo send", "Off"));
    await settled();
    expect(settingsStore.getState()).toMatchObject({ syncIntervalMs: 300000, undoSendSeconds: 0 });
    expect(await stored("sync_interval_ms")).toBe("300000");
    expect(await stored("undo_send_seconds")).toBe("0");
  });
});

describe("Send test", () => {
  const sent = () => core.argsOf("plugin:notification|notify");

  it("with notifications and quiet hours on still sends, asking for permission first", async () => {
    settingsStore.setState({
      notificationsEnabled: false,
      quietHoursEnabled: true,
      quietHoursStart: "00:00",
      quietHoursEnd: "23:59",
    });
    core.on("plugin:notification|is_permission_granted", () => false);
    core.on("plugin:notification|request_permission", () => "granted");
    core.on("plugin:notification|notify", () => null);
    render(<GeneralSettings />);
    fireEvent.click(screen.getByRole("button", { name: "Send test" }));
    await settled();
    expect(sent()).toEqual([{ title: "Ostrel", body: "Test notification — toasts are working." }]);
    expect(errors()).toEqual([]);
  });

  it.each([
    ["refused", () => "denied", "Notifications permission denied"],
    [
      "failing",
      () => {
        throw "notification server unavailable";
      },
      "Test failed: notification server unavailable",
    ],
  ])("when the permission request is %s it sends nothing", async (_, answer, message) => {
    core.on("plugin:notification|is_permission_granted", () => false);
    core.on("plugin:notification|request_permission", answer);
    core.on("plugin:notification|notify", () => null);
    render(<GeneralSettings />);
    fireEvent.click(screen.getByRole("button", { name: "Send test" }));
    await settled();
    expect(sent()).toEqual([]);
    expect(errors()).toEqual([message]);
  });

  it("reports a failed show", async () => {
    core.on("plugin:notification|is_permission_granted", () => true);
    core.on("plugin:notification|notify", () => {
      throw "no notification daemon";
    });
    render(<GeneralSettings />);
    fireEvent.click(screen.getByRole("button", { name: "Send test" }));
    await settled();
    expect(errors()).toEqual(["Test failed: no notification daemon"]);
  });
});

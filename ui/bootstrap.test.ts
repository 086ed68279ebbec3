import { describe, expect, it, vi } from "vitest";

import { runStartup, type StartupSteps } from "./bootstrap";

describe("runStartup", () => {
  it("waits for the settings and the window, renders, then starts the services in order", async () => {
    const order: string[] = [];
    let releaseSettings!: () => void;
    const step = (name: string) => (): Promise<void> | void => {
      order.push(name);
    };
    const steps: StartupSteps = {
      loadSettings: () => {
        order.push("loadSettings");
        return new Promise<void>((r) => (releaseSettings = r));
      },
      restoreWindowState: async () => void order.push("restoreWindowState"),
      render: step("render") as () => void,
      loadAccounts: () => {
        order.push("loadAccounts");
        return new Promise<void>(() => {});
      },
      attachWindowPersistence: async () => void order.push("attachWindowPersistence"),
      publishUnreadBadge: step("publishUnreadBadge") as () => void,
      syncLaunchAtLogin: step("syncLaunchAtLogin") as () => void,
      attachCloseHandler: async () => void order.push("attachCloseHandler"),
      backfillContacts: async () => {
        order.push("backfillContacts");
        throw new Error("no index");
      },
    };
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const done = runStartup(steps);
    await Promise.resolve();
    expect(order).toEqual(["loadSettings"]);
    releaseSettings();
    await done;
    expect(order).toEqual([
      "loadSettings",
      "restoreWindowState",
      "render",
      "loadAccounts",
      "attachWindowPersistence",
      "publishUnreadBadge",
      "syncLaunchAtLogin",
      "attachCloseHandler",
      "backfillContacts",
    ]);
    await new Promise((r) => setTimeout(r, 0));
    expect(error).toHaveBeenCalledWith("contacts backfill failed:", expect.any(Error));
    error.mockRestore();
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { toast } from "./toast";
import { useToastStore } from "./toastStore";

const visible = () => useToastStore.getState().toasts;

beforeEach(() => {
  vi.useFakeTimers();
  useToastStore.setState({ toasts: [] });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("toasts", () => {
  it("give the first toast of a page the id 1 and never reuse ids", async () => {
    vi.resetModules();
    const fresh = await import("./toast");
    const first = fresh.toast.info("a");
    fresh.toast.dismiss(first);
    expect(first).toBe(1);
    expect(fresh.toast.info("b")).toBe(2);
  });

  it("stack in push order and each leaves 3200 ms after its own push", () => {
    toast.info("one");
    vi.advanceTimersByTime(1000);
    toast.info("two");
    toast.success("three");
    expect(visible().map((t) => t.message)).toEqual(["one", "two", "three"]);
    vi.advanceTimersByTime(2199);
    expect(visible()).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(visible().map((t) => t.message)).toEqual(["two", "three"]);
    vi.advanceTimersByTime(1000);
    expect(visible()).toEqual([]);
  });

  it.each([
    ["error without a duration", { kind: "error" as const }, 15000],
    ["info with its own duration", { kind: "info" as const, durationMs: 30000 }, 30000],
  ])("keep %s for its duration", (_name, fields, duration) => {
    toast.push({ message: "m", ...fields });
    expect(visible()[0].durationMs).toBe(duration);
    vi.advanceTimersByTime(duration - 1);
    expect(visible()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(visible()).toEqual([]);
  });

  it("keep a toast with duration 0 until dismissed", () => {
    const id = toast.push({ kind: "info", message: "progress", durationMs: 0 });
    vi.advanceTimersByTime(10 * 60 * 1000);
    expect(visible()).toHaveLength(1);
    toast.dismiss(id);
    expect(visible()).toEqual([]);
  });

  it("keep the timer of the push when a toast is updated", () => {
    const id = toast.info("first text");
    vi.advanceTimersByTime(3000);
    toast.update(id, { message: "second text", durationMs: 0 });
    expect(visible()[0]).toMatchObject({ id, message: "second text" });
    vi.advanceTimersByTime(200);
    expect(visible()).toEqual([]);
  });

  it("do not bring back a toast that has gone when it is updated", () => {
    const id = toast.info("gone");
    toast.dismiss(id);
    toast.update(id, { message: "back?" });
    toast.dismiss(id);
    expect(visible()).toEqual([]);
  });
});

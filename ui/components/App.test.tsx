// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const hosted = vi.hoisted(() => ({
  stopOutbox: vi.fn(),
  startOutbox: vi.fn(),
  updateCheck: vi.fn(async () => {}),
}));

vi.mock("../lib/outboxWorker", () => ({
  startOutboxWorker: () => {
    hosted.startOutbox();
    return hosted.stopOutbox;
  },
}));
vi.mock("../lib/startupUpdateCheck", () => ({
  STARTUP_UPDATE_DELAY_MS: 15000,
  startupUpdateCheck: hosted.updateCheck,
}));

import { App } from "./App";

beforeEach(() => {
  vi.useFakeTimers();
  vi.clearAllMocks();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("App", () => {
  it("starts the outbox worker at mount and the update check 15 s later", () => {
    render(<App />);
    expect(hosted.startOutbox).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(14999);
    expect(hosted.updateCheck).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(hosted.updateCheck).toHaveBeenCalledTimes(1);
  });

  it("stops the worker and cancels the update check when unmounted first", () => {
    const view = render(<App />);
    vi.advanceTimersByTime(5000);
    view.unmount();
    vi.advanceTimersByTime(20000);
    expect(hosted.stopOutbox).toHaveBeenCalledTimes(1);
    expect(hosted.updateCheck).not.toHaveBeenCalled();
  });
});

// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useGrowingCount } from "./useGrowingCount";

const frames = new Map<number, FrameRequestCallback>();
let nextFrame = 0;

beforeEach(() => {
  frames.clear();
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => {
    frames.set(++nextFrame, cb);
    return nextFrame;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function runFrame() {
  const pending = [...frames.values()];
  frames.clear();
  act(() => pending.forEach((cb) => cb(0)));
}

function Probe({ total, listKey }: { total: number; listKey: string }) {
  return <span data-testid="n">{useGrowingCount(total, listKey)}</span>;
}
const shown = () => Number(screen.getByTestId("n").textContent);

describe("useGrowingCount", () => {
  it("renders the first rows at once and twice as many each frame", () => {
    const { rerender } = render(<Probe total={1000} listKey="a" />);
    expect(shown()).toBe(200);
    runFrame();
    expect(shown()).toBe(400);
    runFrame();
    expect(shown()).toBe(800);
    runFrame();
    expect(shown()).toBe(1000);
    expect(frames.size).toBe(0);

    // A list that shrank and grows again is built up in blocks again.
    rerender(<Probe total={5} listKey="a" />);
    expect(shown()).toBe(5);
    rerender(<Probe total={1000} listKey="a" />);
    expect(shown()).toBe(200);
  });

  it("keeps a built list whole when it loses a row, and starts over for another list", () => {
    const { rerender } = render(<Probe total={450} listKey="a" />);
    runFrame();
    runFrame();
    rerender(<Probe total={449} listKey="a" />);
    expect(shown()).toBe(449);
    rerender(<Probe total={449} listKey="b" />);
    expect(shown()).toBe(200);
  });
});

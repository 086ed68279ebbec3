import { describe, expect, it } from "vitest";

import { draggedWidth, gridColumns, layoutMode } from "./layout";

describe("main layout", () => {
  it.each([
    [false, "right", "withReader"],
    [false, "bottom", "listOnly"],
    [false, "off", "listOnly"],
    [true, "right", "settings"],
  ])("settings open %s, reading pane %s: %s", (open, pane, mode) => {
    expect(layoutMode(open, pane)).toBe(mode);
  });

  it.each([
    ["withReader", true, 460, "64px 460px 6px minmax(0, 1fr)"],
    ["withReader", false, 320, "240px 320px 6px minmax(0, 1fr)"],
    ["listOnly", false, 460, "240px minmax(0, 1fr)"],
    ["settings", true, 460, "minmax(0, 1fr)"],
  ] as const)("%s, collapsed %s, list %i: %s", (mode, collapsed, width, columns) => {
    expect(gridColumns(mode, collapsed, width)).toBe(columns);
  });

  it.each([
    [460, 100, 600, 720], // 500 px to the right stops at 720
    [460, 600, 0, 320], // far to the left stops at 320
    [460, 100, 137, 497],
  ])("a drag from %i by the pointer %i → %i gives %i", (start, from, to, width) => {
    expect(draggedWidth(start, from, to, 320, 720)).toBe(width);
  });
});

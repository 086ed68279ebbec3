// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { KeyboardSettings } from "./KeyboardSettings";

afterEach(cleanup);

// A row's keys as read: key caps and the word "or", in order.
const keysOf = (description: string) =>
  [...screen.getByText(description).parentElement!.querySelectorAll(".key-cap, .shortcut-or")].map(
    (e) => e.textContent,
  );

describe("KeyboardSettings", () => {
  it("puts 'or' between alternatives only, never inside a combination", () => {
    render(<KeyboardSettings />);
    expect(keysOf("Move to trash — row or selection")).toEqual(["#", "or", "Del"]);
    expect(keysOf("Back to the list / clear selection")).toEqual(["u", "or", "Esc"]);
    expect(keysOf("Range-select from anchor")).toEqual(["Shift", "click"]);
    expect(keysOf("Quit Ostrel (bypasses 'Close to tray')")).toEqual(["Ctrl", "Q"]);
    expect(screen.getAllByRole("heading", { level: 3 }).map((h) => h.textContent)).toEqual([
      "Navigation",
      "Selection",
      "Compose",
      "Actions (single or bulk)",
      "App",
    ]);
    expect(screen.getByText(/Ignored while typing in any input or the composer\.$/)).toBeTruthy();
  });
});

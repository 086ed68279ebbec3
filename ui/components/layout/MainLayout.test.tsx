// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useComposeStore } from "../../lib/composeStore";
import { settingsStore } from "../../lib/settingsStore";
import { MainLayout } from "./MainLayout";
import { PaneResizer } from "./PaneResizer";

const initialSettings = settingsStore.getState();

beforeEach(() => {
  settingsStore.setState(initialSettings, true);
  useComposeStore.setState({ open: false, minimized: false, poppedOut: false });
});
afterEach(cleanup);

const grid = (container: HTMLElement) => container.querySelector<HTMLElement>(".main-grid")!;
const panes = (container: HTMLElement) =>
  Array.from(grid(container).children).map(
    (c) => c.getAttribute("aria-label") ?? (c.id || c.getAttribute("role")),
  );

describe("MainLayout", () => {
  it("lays out sidebar, list, separator and reading pane with the reading pane on the right", () => {
    settingsStore.setState({ sidebarCollapsed: true, messageListWidth: 460 });
    const { container } = render(<MainLayout />);
    expect(grid(container).style.gridTemplateColumns).toBe("64px 460px 6px minmax(0, 1fr)");
    expect(panes(container)).toEqual(["Mailboxes", "Message list", "separator", "Reading pane"]);
    expect(screen.getByRole("separator")).toBeTruthy();
  });

  it("shows sidebar and list only for a reading pane stored as bottom", () => {
    settingsStore.setState({ readingPane: "bottom" });
    const { container } = render(<MainLayout />);
    expect(panes(container)).toEqual(["Mailboxes", "Message list"]);
  });

  it("puts the compose dock in the reading pane's place while composing docked", () => {
    const { container } = render(<MainLayout />);
    act(() => useComposeStore.setState({ open: true }));
    expect(panes(container)).toEqual(["Mailboxes", "Message list", "separator", "compose-dock"]);
    act(() => useComposeStore.setState({ poppedOut: true }));
    expect(panes(container).at(-1)).toBe("Reading pane");
    act(() => useComposeStore.setState({ poppedOut: false, minimized: true }));
    expect(panes(container).at(-1)).toBe("Reading pane");
  });

  it("replaces the panes by the settings and closes them on Escape, also from a text field", () => {
    settingsStore.setState({ settingsOpen: true });
    const { container } = render(<MainLayout />);
    expect(panes(container)).toEqual(["Settings"]);
    const field = document.createElement("input");
    field.addEventListener("keydown", (e) => e.stopPropagation());
    container.querySelector(".pane-settings")!.appendChild(field);
    fireEvent.keyDown(field, { key: "Escape" });
    expect(settingsStore.getState().settingsOpen).toBe(false);
    expect(panes(container)).toEqual(["Mailboxes", "Message list", "separator", "Reading pane"]);
  });
});

describe("PaneResizer", () => {
  function resizer() {
    const onChange = vi.fn();
    render(<PaneResizer value={460} onChange={onChange} />);
    return { onChange, strip: screen.getByRole("separator") };
  }

  it("follows the primary pointer within the bounds and stops at release", () => {
    const { onChange, strip } = resizer();
    fireEvent.pointerDown(strip, { button: 0, pointerId: 1, clientX: 100 });
    fireEvent.pointerMove(strip, { pointerId: 1, clientX: 140 });
    fireEvent.pointerMove(strip, { pointerId: 2, clientX: 300 });
    fireEvent.pointerMove(strip, { pointerId: 1, clientX: 900 });
    fireEvent.pointerUp(strip, { pointerId: 1, clientX: 900 });
    fireEvent.pointerMove(strip, { pointerId: 1, clientX: 0 });
    expect(onChange.mock.calls).toEqual([[500], [720]]);
  });

  it("ignores a drag with the secondary button", () => {
    const { onChange, strip } = resizer();
    fireEvent.pointerDown(strip, { button: 2, pointerId: 1, clientX: 100 });
    fireEvent.pointerMove(strip, { pointerId: 1, clientX: 200 });
    expect(onChange).not.toHaveBeenCalled();
  });
});

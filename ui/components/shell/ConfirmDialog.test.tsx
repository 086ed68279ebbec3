// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { ConfirmDialog } from "./ConfirmDialog";

afterEach(cleanup);

function renderDialog(open = true) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  const view = render(
    <div>
      <button type="button">outside</button>
      <ConfirmDialog
        open={open}
        title="Delete Work?"
        message="All messages inside will be removed."
        confirmLabel="Delete"
        danger
        onConfirm={onConfirm}
        onCancel={onCancel}
      />
    </div>,
  );
  return { onConfirm, onCancel, view };
}

const press = (key: string, target: Element | Window = window) =>
  fireEvent.keyDown(target, { key });

describe("ConfirmDialog", () => {
  it("confirms on Enter and cancels on Escape, also with the focus outside it", () => {
    const { onConfirm, onCancel } = renderDialog();
    const outside = screen.getByText("outside");
    outside.focus();
    press("Enter", outside);
    press("Escape", outside);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("cancels on Enter while Cancel has the focus", () => {
    const { onConfirm, onCancel } = renderDialog();
    const cancel = screen.getByRole("button", { name: "Cancel" });
    cancel.focus();
    press("Enter", cancel);
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("confirms once on Enter while the confirm button has the focus", () => {
    const { onConfirm } = renderDialog();
    const confirm = screen.getByRole("button", { name: "Delete" });
    confirm.focus();
    const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    confirm.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("cancels on a click of the backdrop, not of the box", () => {
    const { onCancel, view } = renderDialog();
    fireEvent.click(screen.getByRole("alertdialog"));
    fireEvent.click(screen.getByText("All messages inside will be removed."));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(view.container.querySelector(".confirm-backdrop") as Element);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("names itself by its title and message", () => {
    renderDialog();
    const dialog = screen.getByRole("alertdialog", { name: "Delete Work?" });
    expect(dialog.getAttribute("aria-describedby")).toBe("confirm-body");
    expect(document.getElementById("confirm-body")?.textContent).toBe(
      "All messages inside will be removed.",
    );
  });

  it("renders and hears nothing while closed", () => {
    const { onConfirm, onCancel, view } = renderDialog(false);
    press("Enter");
    press("Escape");
    expect(view.container.querySelector(".confirm-backdrop")).toBeNull();
    expect(onConfirm).not.toHaveBeenCalled();
    expect(onCancel).not.toHaveBeenCalled();
  });
});

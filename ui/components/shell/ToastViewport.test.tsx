// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { toast } from "../../lib/toast";
import { useToastStore } from "../../lib/toastStore";
import { ToastViewport } from "./ToastViewport";

beforeEach(() => useToastStore.setState({ toasts: [] }));
afterEach(cleanup);

describe("ToastViewport", () => {
  it("renders nothing without toasts and a polite live region with them", () => {
    const { container } = render(<ToastViewport />);
    expect(container.innerHTML).toBe("");
    act(() => void toast.error("Create failed: imap: NO"));
    const region = container.querySelector(".toast-viewport");
    expect(region?.getAttribute("aria-live")).toBe("polite");
    expect(region?.textContent).toContain("Create failed: imap: NO");
  });

  it("runs the action, then dismisses the toast", () => {
    const calls: string[] = [];
    render(<ToastViewport />);
    act(() => {
      toast.push({
        kind: "info",
        message: "Ostrel 0.5.0 is available (you have 0.4.0).",
        action: { label: "Install", onClick: () => calls.push("install") },
      });
    });
    fireEvent.click(screen.getByRole("button", { name: "Install" }));
    expect(calls).toEqual(["install"]);
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it("dismisses a toast with its own button, leaving the others", () => {
    render(<ToastViewport />);
    act(() => {
      toast.success("Folder Work created");
      toast.info("second");
    });
    fireEvent.click(screen.getAllByRole("button", { name: "Dismiss" })[0]);
    expect(useToastStore.getState().toasts.map((t) => t.message)).toEqual(["second"]);
  });
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { thumbStyleFor } from "../../lib/useSlidingThumb";
import { Button } from "./Button";
import { Field } from "./Field";
import { SegmentedControl } from "./SegmentedControl";

afterEach(cleanup);

const OPTIONS = [
  { value: "light", label: "Light" },
  { value: "dark", label: "Dark" },
  { value: "black", label: "Black" },
];

describe("SegmentedControl", () => {
  it("reports every click, the checked option included", () => {
    const onChange = vi.fn();
    render(<SegmentedControl value="dark" onChange={onChange} options={OPTIONS} />);
    fireEvent.click(screen.getByRole("radio", { name: "Dark" }));
    fireEvent.click(screen.getByRole("radio", { name: "Black" }));
    expect(onChange.mock.calls).toEqual([["dark"], ["black"]]);
  });

  it("checks and marks the option of its value only", () => {
    render(<SegmentedControl value="black" onChange={() => {}} options={OPTIONS} />);
    const checked = screen
      .getAllByRole("radio")
      .map((r) => [r.textContent, r.getAttribute("aria-checked"), r.dataset.active]);
    expect(checked).toEqual([
      ["Light", "false", "false"],
      ["Dark", "false", "false"],
      ["Black", "true", "true"],
    ]);
  });

  it("hides the thumb when no option is active", () => {
    const { container } = render(
      <SegmentedControl value="none" onChange={() => {}} options={OPTIONS} />,
    );
    const thumb = container.querySelector<HTMLElement>(".glass-thumb");
    expect(thumb?.style.visibility).toBe("hidden");
  });
});

describe("thumbStyleFor", () => {
  it("jumps on the first placement and glides afterwards", () => {
    expect(thumbStyleFor(null)).toEqual({ opacity: 0, visibility: "hidden" });
    expect(thumbStyleFor({ left: 3, width: 80, animate: false })).toEqual({
      width: 80,
      transform: "translateX(3px)",
      transition: "none",
    });
    expect(thumbStyleFor({ left: 85, width: 90, animate: true })).toEqual({
      width: 90,
      transform: "translateX(85px)",
    });
  });
});

describe("Button", () => {
  it.each([undefined, false, null])(
    "without a label (%s) renders its leading element alone",
    (label) => {
      render(<Button leading={<i data-testid="lead" />}>{label}</Button>);
      const button = screen.getByRole("button");
      expect(button.children).toHaveLength(1);
      expect(screen.getByTestId("lead").parentElement).toBe(button);
    },
  );

  it("is a plain button by default and takes native properties", () => {
    const onClick = vi.fn();
    render(
      <Button onClick={onClick} disabled className="extra">
        Save
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(button.type).toBe("button");
    expect(button.className).toBe("btn btn-md glass glass-btn btn-secondary extra");
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });
});

describe("Field", () => {
  it("shows the error over the hint", () => {
    render(
      <Field label="Port" hint="Usually 993" error="Port must be a number">
        <input />
      </Field>,
    );
    expect(screen.queryByText("Usually 993")).toBeNull();
    expect(screen.getByText("Port must be a number")).toBeTruthy();
  });

  it("focuses its control through a click on the label text", () => {
    render(
      <Field label="Host" hint="imap.example.com">
        <input />
      </Field>,
    );
    expect(screen.getByLabelText(/Host/)).toBe(screen.getByRole("textbox"));
    expect(screen.getByText("imap.example.com")).toBeTruthy();
  });
});

import type { ComponentProps, ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";
export type ButtonSize = "sm" | "md";

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  leading?: ReactNode;
}

const VARIANT_CLASSES: Record<ButtonVariant, string> = {
  primary: "glass glass-tint glass-btn",
  secondary: "glass glass-btn btn-secondary",
  ghost: "btn-ghost",
  danger: "btn-danger",
};

export function Button({
  variant = "secondary",
  size = "md",
  leading,
  children,
  className,
  type = "button",
  ...rest
}: ButtonProps) {
  const hasLabel = children !== undefined && children !== null && children !== false;
  return (
    <button
      type={type}
      className={joinClassNames("btn", `btn-${size}`, VARIANT_CLASSES[variant], className)}
      {...rest}
    >
      {leading}
      {hasLabel && <span className="btn-label">{children}</span>}
    </button>
  );
}

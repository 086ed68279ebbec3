import type { CSSProperties, ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";

export interface PaneIconButtonProps {
  label: string;
  onClick: () => void;
  disabled?: boolean;
  active?: boolean;
  activeColor?: string;
  children: ReactNode;
}

export function PaneIconButton({
  label,
  onClick,
  disabled = false,
  active = false,
  activeColor = "var(--accent)",
  children,
}: PaneIconButtonProps) {
  const style: CSSProperties | undefined = active ? { color: activeColor } : undefined;
  return (
    <button
      type="button"
      className={joinClassNames("pane-icon-button", active && "active")}
      title={label}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
      style={style}
    >
      {children}
    </button>
  );
}

export interface ReplyBarButtonProps {
  onClick: () => void;
  disabled?: boolean;
  icon: ReactNode;
  children: ReactNode;
}

export function ReplyBarButton({ onClick, disabled = false, icon, children }: ReplyBarButtonProps) {
  return (
    <button type="button" className="reply-bar-button" disabled={disabled} onClick={onClick}>
      {icon}
      <span>{children}</span>
    </button>
  );
}

import { Minus, Square, X } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";
import { isInDragRegion } from "../../lib/dragRegion";
import { mainWindow } from "../../lib/shellWindow";
import { AppLogo } from "./AppLogo";

interface TitleBarButtonProps {
  onClick: () => void;
  danger?: boolean;
  label: string;
  children: ReactNode;
}

export function TitleBarButton({ onClick, danger = false, label, children }: TitleBarButtonProps) {
  return (
    <button
      type="button"
      className={joinClassNames("titlebar-button", danger && "is-danger")}
      aria-label={label}
      onClick={onClick}
    >
      <span className="titlebar-button-face">{children}</span>
    </button>
  );
}

const minimize = () =>
  mainWindow.minimize().catch((error: unknown) => console.error("minimize failed:", error));
const toggleMaximize = () =>
  mainWindow
    .toggleMaximize()
    .catch((error: unknown) => console.error("toggleMaximize failed:", error));
// The title bar's close always hides; only the system's close request follows close to tray.
const hide = () =>
  mainWindow.hide().catch((error: unknown) => console.error("hide failed:", error));

export function TitleBar() {
  // The second press of a double-click: the first one started a window move, which keeps the
  // page from seeing a dblclick event of its own.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button === 0 && event.detail === 2 && isInDragRegion(event.target)) {
      mainWindow.toggleMaximize().catch(() => {});
    }
  };
  return (
    <header className="titlebar drag-region" onMouseDown={onMouseDown}>
      <div className="titlebar-brand">
        <AppLogo />
        <span className="titlebar-name">Ostrel</span>
      </div>
      <div className="titlebar-stretch" />
      <div className="titlebar-buttons no-drag">
        <TitleBarButton onClick={minimize} label="Minimize">
          <Minus size={13} />
        </TitleBarButton>
        <TitleBarButton onClick={toggleMaximize} label="Maximize">
          <Square size={11} />
        </TitleBarButton>
        <TitleBarButton onClick={hide} danger label="Close">
          <X size={14} />
        </TitleBarButton>
      </div>
    </header>
  );
}

import { Download, Ellipsis, Upload } from "lucide-react";
import { useEffect, useRef, useState, type RefObject } from "react";

export interface AccountActionsMenuProps {
  onImport: () => void;
  onExport: () => void;
  exportDisabled: boolean;
}

// Closes on a press outside the button and its menu, or on Escape; listens only while open.
function useDismiss(open: boolean, root: RefObject<HTMLElement | null>, close: () => void) {
  useEffect(() => {
    if (!open) return;
    const onPointer = (e: MouseEvent) => {
      if (!root.current?.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    document.addEventListener("mousedown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open, root, close]);
}

export function AccountActionsMenu({
  onImport,
  onExport,
  exportDisabled,
}: AccountActionsMenuProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const close = useRef(() => setOpen(false)).current;
  useDismiss(open, root, close);

  const choose = (action: () => void) => {
    setOpen(false);
    action();
  };

  return (
    <div className="account-actions" ref={root}>
      <button
        type="button"
        className="account-actions-button"
        aria-label="Account actions"
        aria-haspopup="menu"
        aria-expanded={open}
        data-open={open}
        onClick={() => setOpen((o) => !o)}
      >
        <Ellipsis size={16} aria-hidden="true" />
      </button>
      {open && (
        <div className="account-actions-menu" role="menu">
          <button
            type="button"
            role="menuitem"
            className="account-actions-item"
            onClick={() => choose(onImport)}
          >
            <Upload size={14} aria-hidden="true" />
            Import accounts…
          </button>
          <button
            type="button"
            role="menuitem"
            className="account-actions-item"
            disabled={exportDisabled}
            onClick={() => choose(onExport)}
          >
            <Download size={14} aria-hidden="true" />
            Export accounts…
          </button>
        </div>
      )}
    </div>
  );
}

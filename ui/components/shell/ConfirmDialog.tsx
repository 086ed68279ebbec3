import { TriangleAlert } from "lucide-react";
import { useEffect, useRef } from "react";

import { Button } from "../widgets/Button";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = "Confirm",
  cancelLabel = "Cancel",
  danger = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  const handlers = useRef({ onConfirm, onCancel });
  handlers.current = { onConfirm, onCancel };

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        handlers.current.onCancel();
      } else if (event.key === "Enter") {
        // Enter answers for the focused button: on Cancel it cancels, anywhere else it
        // confirms. The native activation is suppressed so nothing runs twice.
        event.preventDefault();
        if (document.activeElement === cancelRef.current) handlers.current.onCancel();
        else handlers.current.onConfirm();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);

  if (!open) return null;
  return (
    <>
      <div className="confirm-backdrop no-drag" onClick={onCancel} />
      <div className="confirm-layer">
        <div
          className="confirm-box no-drag fade-in"
          role="alertdialog"
          aria-modal="true"
          aria-labelledby="confirm-title"
          aria-describedby="confirm-body"
          onClick={(e) => e.stopPropagation()}
        >
          <div className="confirm-content">
            {danger && (
              <div className="confirm-danger-badge" aria-hidden="true">
                <TriangleAlert size={18} />
              </div>
            )}
            <div className="confirm-text">
              <h2 id="confirm-title" className="confirm-title">
                {title}
              </h2>
              <p id="confirm-body" className="confirm-body">
                {message}
              </p>
            </div>
          </div>
          <div className="confirm-footer">
            <Button ref={cancelRef} variant="ghost" size="sm" onClick={onCancel}>
              {cancelLabel}
            </Button>
            <Button variant={danger ? "danger" : "primary"} size="sm" onClick={onConfirm}>
              {confirmLabel}
            </Button>
          </div>
        </div>
      </div>
    </>
  );
}

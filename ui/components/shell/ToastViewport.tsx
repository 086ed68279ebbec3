import { CircleAlert, CircleCheck, Info, X } from "lucide-react";

import { joinClassNames } from "../../lib/classNames";
import { useToastStore, type Toast } from "../../lib/toastStore";

const ICONS = { success: CircleCheck, error: CircleAlert, info: Info };

export function ToastItem({ toast }: { toast: Toast }) {
  const dismiss = useToastStore((s) => s.dismiss);
  const Icon = ICONS[toast.kind];
  const runAction = () => {
    // The toast goes whatever the action does; an asynchronous action is not waited for.
    try {
      toast.action?.onClick();
    } finally {
      dismiss(toast.id);
    }
  };
  return (
    <div className={joinClassNames("toast", `toast-${toast.kind}`, "glass-surface", "glass-in")}>
      <Icon size={15} className="toast-icon" aria-hidden="true" />
      <div className="toast-message">{toast.message}</div>
      {toast.action && (
        <button type="button" className="toast-action" onClick={runAction}>
          {toast.action.label}
        </button>
      )}
      <button
        type="button"
        className="toast-dismiss"
        aria-label="Dismiss"
        onClick={() => dismiss(toast.id)}
      >
        <X size={13} aria-hidden="true" />
      </button>
    </div>
  );
}

export function ToastViewport() {
  const toasts = useToastStore((s) => s.toasts);
  if (toasts.length === 0) return null;
  return (
    <div className="toast-viewport" aria-live="polite" aria-atomic="true">
      {toasts.map((t) => (
        <ToastItem key={t.id} toast={t} />
      ))}
    </div>
  );
}

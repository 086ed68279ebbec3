import { X } from "lucide-react";
import { useRef, type ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";
import { Button } from "../widgets/Button";
import { Field } from "../widgets/Field";
import { TextInput } from "../widgets/TextInput";

export interface BackupDialogFrameProps {
  title: string;
  description: string;
  wide?: boolean;
  onClose: () => void;
  children: ReactNode;
}

// A panel over a dimmed backdrop; a click beside the panel or on its close button closes it,
// even while the dialog is busy. A press that began inside the panel (selecting text, say) and
// ends beside it is no click beside it.
export function BackupDialogFrame({
  title,
  description,
  wide = false,
  onClose,
  children,
}: BackupDialogFrameProps) {
  const pressedBeside = useRef(false);
  return (
    <div
      className="backup-dialog-backdrop no-drag"
      onMouseDown={(e) => (pressedBeside.current = e.target === e.currentTarget)}
      onClick={(e) => {
        if (pressedBeside.current && e.target === e.currentTarget) onClose();
      }}
    >
      <div
        className={joinClassNames("backup-dialog fade-in", wide && "is-wide")}
        role="dialog"
        aria-modal="true"
        aria-labelledby="backup-dialog-title"
      >
        <button type="button" className="backup-dialog-close" aria-label="Close" onClick={onClose}>
          <X size={16} aria-hidden="true" />
        </button>
        <h2 id="backup-dialog-title" className="backup-dialog-title">
          {title}
        </h2>
        <p className="backup-dialog-description">{description}</p>
        {children}
      </div>
    </div>
  );
}

export function DialogError({ error }: { error: string | null }) {
  if (!error) return null;
  return (
    <div className="form-error" role="alert">
      {error}
    </div>
  );
}

export interface PasswordFieldProps {
  label: string;
  name: string;
  placeholder: string;
  value: string;
  onChange: (value: string) => void;
  autoFocus?: boolean;
}

export function PasswordField({ label, onChange, ...input }: PasswordFieldProps) {
  return (
    <Field label={label}>
      <TextInput
        type="password"
        autoComplete="new-password"
        onChange={(e) => onChange(e.target.value)}
        {...input}
      />
    </Field>
  );
}

export interface DialogActionsProps {
  busy: boolean;
  backLabel: string;
  onBack: () => void;
  // The primary button, its busy label and icon.
  label: string;
  busyLabel: string;
  icon?: ReactNode;
  onRun: () => void;
}

// Both buttons wait while the dialog is busy.
export function DialogActions(p: DialogActionsProps) {
  return (
    <div className="backup-dialog-actions">
      <Button variant="ghost" disabled={p.busy} onClick={p.onBack}>
        {p.backLabel}
      </Button>
      <Button variant="primary" leading={p.icon} disabled={p.busy} onClick={p.onRun}>
        {p.busy ? p.busyLabel : p.label}
      </Button>
    </div>
  );
}

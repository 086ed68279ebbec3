import type { ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";

export interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  className?: string;
  children: ReactNode;
}

// A label element, so a click on the label text focuses the control.
export function Field({ label, hint, error, className, children }: FieldProps) {
  return (
    <label className={joinClassNames("field", className)}>
      <span className="field-label">{label}</span>
      {children}
      {error ? (
        <span className="field-error">{error}</span>
      ) : hint ? (
        <span className="field-hint">{hint}</span>
      ) : null}
    </label>
  );
}

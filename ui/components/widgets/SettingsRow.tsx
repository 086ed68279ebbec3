import type { ReactNode } from "react";

export interface SettingsRowProps {
  label: ReactNode;
  hint?: ReactNode;
  // The control is the row's content; `control` is accepted as well.
  control?: ReactNode;
  children?: ReactNode;
}

export function SettingsRow({ label, hint, control, children }: SettingsRowProps) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <div className="settings-row-label">{label}</div>
        {hint && <div className="settings-row-hint">{hint}</div>}
      </div>
      <div className="settings-row-control">{children ?? control}</div>
    </div>
  );
}

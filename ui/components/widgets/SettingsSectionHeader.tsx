import type { ReactNode } from "react";

export interface SettingsSectionHeaderProps {
  title: ReactNode;
  description?: ReactNode;
}

export function SettingsSectionHeader({ title, description }: SettingsSectionHeaderProps) {
  return (
    <header className="settings-section-header">
      <h2 className="settings-section-title">{title}</h2>
      {description && <p className="settings-section-description">{description}</p>}
    </header>
  );
}

import { useState } from "react";
import { X } from "lucide-react";

import { joinClassNames } from "../../lib/classNames";
import { settingsStore } from "../../lib/settingsStore";
import { settingsSections, type SettingsSectionId } from "./settingsSections";

// Mounted only while the settings are open, so each opening starts on Accounts.
export function SettingsShell() {
  const closeSettings = settingsStore((s) => s.closeSettings);
  const [current, setCurrent] = useState<SettingsSectionId>("accounts");
  const section = settingsSections.find((s) => s.id === current) ?? settingsSections[0];
  const Content = section.content;
  return (
    <section className="pane-settings settings-shell" aria-label="Settings">
      <header className="settings-header">
        <h1 className="settings-title">Settings</h1>
        <button
          type="button"
          className="settings-close"
          aria-label="Close settings"
          title="Close settings"
          onClick={closeSettings}
        >
          <X size={16} aria-hidden="true" />
        </button>
      </header>
      <div className="settings-body">
        <nav className="settings-nav" aria-label="Settings sections">
          {settingsSections.map(({ id, label, icon: Icon }) => (
            <button
              key={id}
              type="button"
              className={joinClassNames("settings-nav-item", id === current && "is-current")}
              aria-current={id === current ? "page" : undefined}
              onClick={() => setCurrent(id)}
            >
              <Icon size={14} className="settings-nav-icon" aria-hidden="true" />
              <span>{label}</span>
            </button>
          ))}
        </nav>
        <div className="settings-content">
          <div className="settings-content-inner" data-section={section.id}>
            <Content />
          </div>
        </div>
      </div>
    </section>
  );
}

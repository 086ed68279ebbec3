import { ChevronsLeft, Power, Settings } from "lucide-react";

import { api } from "../../lib/api";
import { settingsStore } from "../../lib/settingsStore";

export function SidebarBottomBar({ collapsed }: { collapsed: boolean }) {
  const toggleSidebar = settingsStore((s) => s.toggleSidebar);
  const openSettings = settingsStore((s) => s.openSettings);
  return (
    <div className="sidebar-bottom">
      <button
        type="button"
        className="sidebar-icon-button"
        aria-label="Toggle sidebar"
        title="Toggle sidebar"
        onClick={toggleSidebar}
      >
        <ChevronsLeft size={16} aria-hidden="true" className="sidebar-collapse-icon" />
      </button>
      {!collapsed && (
        <button type="button" className="sidebar-settings-button" onClick={openSettings}>
          <Settings size={15} aria-hidden="true" />
          Settings
        </button>
      )}
      <button
        type="button"
        className="sidebar-icon-button is-danger"
        aria-label="Quit Ostrel"
        title="Quit Ostrel (Ctrl+Q)"
        onClick={() => void api.appQuit().catch(() => {})}
      >
        <Power size={15} aria-hidden="true" />
      </button>
    </div>
  );
}

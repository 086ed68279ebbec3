import type { MouseEvent, ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";

export interface SidebarNavItemProps {
  icon: ReactNode;
  label: string;
  badge?: number;
  active: boolean;
  collapsed: boolean;
  onClick: () => void;
  onContextMenu?: (event: MouseEvent<HTMLButtonElement>) => void;
}

export function SidebarNavItem({
  icon,
  label,
  badge,
  active,
  collapsed,
  onClick,
  onContextMenu,
}: SidebarNavItemProps) {
  return (
    <button
      type="button"
      className={joinClassNames(
        "sidebar-nav-item",
        active && "is-active",
        collapsed && "is-collapsed",
      )}
      aria-current={active ? "page" : undefined}
      aria-label={collapsed ? label : undefined}
      title={collapsed ? label : undefined}
      onClick={onClick}
      onContextMenu={onContextMenu}
    >
      <span className="sidebar-nav-icon">{icon}</span>
      {!collapsed && <span className="sidebar-nav-label">{label}</span>}
      {!collapsed && badge !== undefined && <span className="sidebar-nav-badge">{badge}</span>}
    </button>
  );
}

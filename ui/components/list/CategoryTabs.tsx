import { Bell, Inbox, Mail, Megaphone, Users, type LucideIcon } from "lucide-react";

import { joinClassNames } from "../../lib/classNames";
import { settingsStore, type ActiveCategory } from "../../lib/settingsStore";
import type { CategoryCounts } from "../../lib/threadListView";
import { useSlidingThumb } from "../../lib/useSlidingThumb";

interface Tab {
  id: ActiveCategory;
  label: string;
  icon: LucideIcon;
  counted: boolean;
}

export const CATEGORY_TABS: readonly Tab[] = [
  { id: "all", label: "All", icon: Inbox, counted: false },
  { id: "unread", label: "Unread", icon: Mail, counted: false },
  { id: "people", label: "People", icon: Users, counted: true },
  { id: "newsletters", label: "Newsletters", icon: Megaphone, counted: true },
  { id: "notifications", label: "Notifications", icon: Bell, counted: true },
];

export function CategoryTabs({ counts }: { counts: CategoryCounts }) {
  const active = settingsStore((s) => s.activeCategory);
  const setActiveCategory = settingsStore((s) => s.setActiveCategory);
  const { trackRef, thumbStyle } = useSlidingThumb(active);
  return (
    <div className="category-tabs-box">
      <div ref={trackRef} role="tablist" aria-label="Categories" className="category-tabs glass">
        <span className="glass-thumb" style={thumbStyle} aria-hidden="true" />
        {CATEGORY_TABS.map((tab) => {
          const isActive = tab.id === active;
          const count = tab.counted ? counts[tab.id as keyof CategoryCounts] : 0;
          const Icon = tab.icon;
          return (
            <button
              key={tab.id}
              type="button"
              role="tab"
              aria-selected={isActive}
              data-active={isActive}
              className={joinClassNames("category-tab", isActive && "is-active")}
              onClick={() => setActiveCategory(tab.id)}
            >
              <Icon size={13} className="category-tab-icon" aria-hidden="true" />
              <span>{tab.label}</span>
              {count > 0 && <span className="category-tab-count">{count}</span>}
            </button>
          );
        })}
      </div>
    </div>
  );
}

import { Archive, Star, Trash2, X, type LucideIcon } from "lucide-react";

import { archiveMany, toggleStarMany, trashMany } from "../../lib/conversationActions";
import { joinClassNames } from "../../lib/classNames";
import { settingsStore } from "../../lib/settingsStore";

// Every selected id counts, also those the current tab, filter or query hides.
const selected = () => settingsStore.getState().selectedIds;
const clear = () => settingsStore.getState().clearSelection();

interface BulkButton {
  label: string;
  icon: LucideIcon;
  danger?: boolean;
  action: () => void;
}

const BUTTONS: readonly BulkButton[] = [
  { label: "Star / unstar", icon: Star, action: () => void toggleStarMany(selected()) },
  {
    label: "Archive",
    icon: Archive,
    action: () => {
      const ids = selected();
      clear();
      void archiveMany(ids);
    },
  },
  {
    label: "Trash",
    icon: Trash2,
    danger: true,
    action: () => {
      const ids = selected();
      clear();
      void trashMany(ids);
    },
  },
];

function IconButton({ button }: { button: BulkButton }) {
  const Icon = button.icon;
  return (
    <button
      type="button"
      title={button.label}
      aria-label={button.label}
      className={joinClassNames("bulk-button", button.danger && "is-danger")}
      onClick={button.action}
    >
      <Icon size={15} aria-hidden="true" />
    </button>
  );
}

export function BulkActionBar({ count }: { count: number }) {
  return (
    <div role="toolbar" aria-label="Bulk actions" className="bulk-bar glass-surface glass-in">
      <span className="bulk-count">{count} selected</span>
      <div className="bulk-buttons">
        {BUTTONS.map((b) => (
          <IconButton key={b.label} button={b} />
        ))}
      </div>
      <IconButton button={{ label: "Clear selection", icon: X, action: clear }} />
    </div>
  );
}

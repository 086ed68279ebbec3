import {
  Archive,
  CornerUpLeft,
  FolderInput,
  Forward,
  Mail,
  MailOpen,
  Star,
  Flag,
  Trash2,
  type LucideIcon,
} from "lucide-react";
import { Fragment, useRef } from "react";

import {
  archiveThread,
  markRead,
  toggleImportance,
  toggleStar,
  trashThread,
} from "../../lib/conversationActions";
import { useAccountsStore } from "../../lib/accountsStore";
import { joinClassNames } from "../../lib/classNames";
import { useComposeStore } from "../../lib/composeStore";
import { contextMenuPosition } from "../../lib/listMenus";
import { openReplyFor, type ReplyMode } from "../../lib/replyRequests";
import { settingsStore } from "../../lib/settingsStore";
import type { Thread } from "../../lib/threading";
import { useDismiss } from "../../lib/useDismiss";

export interface ContextMenuState {
  thread: Thread;
  x: number;
  y: number;
}

interface MenuItem {
  label: string;
  icon: LucideIcon;
  action?: () => unknown;
  danger?: boolean;
}

// Groups of items, drawn with separators between them. Labels follow the conversation as it
// was when the menu opened. Replying and forwarding need the compose window.
function menuGroups(t: Thread, folderPath: string | null, composeAvailable: boolean): MenuItem[][] {
  const reply = (mode: ReplyMode) =>
    composeAvailable ? () => openReplyFor(mode, t, folderPath) : undefined;
  return [
    [
      { label: "Reply", icon: CornerUpLeft, action: reply("reply") },
      { label: "Forward", icon: Forward, action: reply("forward") },
    ],
    [
      { label: "Archive", icon: Archive, action: () => archiveThread(t.id) },
      { label: "Move to Trash", icon: Trash2, danger: true, action: () => trashThread(t.id) },
      {
        label: "Move to folder…",
        icon: FolderInput,
        action: () => settingsStore.getState().openMove(t.id),
      },
    ],
    [
      { label: t.isPinned ? "Unstar" : "Star", icon: Star, action: () => toggleStar(t.id) },
      {
        label: t.isImportant ? "Remove flag" : "Flag as important",
        icon: Flag,
        action: () => toggleImportance(t.id),
      },
    ],
    [
      t.hasUnread
        ? { label: "Mark as read", icon: MailOpen, action: () => markRead(t.id, { force: true }) }
        : { label: "Mark as unread", icon: Mail },
    ],
  ];
}

// The store rolls back and reports an asynchronous failure itself; only one thrown at once
// is left to report here.
function run(action: () => unknown): void {
  try {
    const result = action();
    if (result instanceof Promise) result.catch(() => {});
  } catch (error) {
    console.error("context-menu action failed:", error);
  }
}

export function ThreadContextMenu({
  state,
  onClose,
}: {
  state: ContextMenuState;
  onClose: () => void;
}) {
  const menuRef = useRef<HTMLDivElement>(null);
  useDismiss(menuRef, true, onClose);
  const folderPath = useAccountsStore(
    (s) => s.folders.find((f) => f.id === s.activeFolderId)?.path ?? null,
  );
  const composeAvailable = useComposeStore((s) => s.available);

  const { x, y } = contextMenuPosition(state.x, state.y, window.innerWidth, window.innerHeight);
  return (
    <div
      ref={menuRef}
      role="menu"
      aria-label="Conversation actions"
      className="thread-menu glass-surface glass-in"
      style={{ left: x, top: y }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {menuGroups(state.thread, folderPath, composeAvailable).map((group, i) => (
        <Fragment key={i}>
          {i > 0 && <div className="thread-menu-separator" role="separator" />}
          {group.map((item) => {
            const Icon = item.icon;
            const action = item.action;
            return (
              <button
                key={item.label}
                type="button"
                role="menuitem"
                disabled={!action}
                className={joinClassNames("thread-menu-item", item.danger && "is-danger")}
                onClick={() => {
                  onClose();
                  if (action) run(action);
                }}
              >
                <Icon size={14} className="thread-menu-icon" aria-hidden="true" />
                {item.label}
              </button>
            );
          })}
        </Fragment>
      ))}
    </div>
  );
}

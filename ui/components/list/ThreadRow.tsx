import { Check, Flag, Paperclip, Star, type LucideIcon } from "lucide-react";
import { memo, useEffect, useRef, type MouseEvent } from "react";

import { joinClassNames } from "../../lib/classNames";
import { displayNameOf } from "../../lib/displayFormat";
import type { Thread } from "../../lib/threading";
import { Avatar } from "./Avatar";
import { RowTimestamp } from "./RowTimestamp";

export interface ThreadRowProps {
  thread: Thread;
  selected: boolean;
  checked: boolean;
  onClick: (event: MouseEvent) => void;
  onToggleCheck: () => void;
  onToggleStar: () => void;
  onToggleImportance: () => void;
  onContextMenu: (event: MouseEvent) => void;
}

export function senderName(thread: Pick<Thread, "participants">): string {
  const first = thread.participants[0];
  if (first === undefined) return "Unknown";
  return displayNameOf(first) || first;
}

// The row's own buttons act on the row without opening it.
const only = (action: () => void) => (e: MouseEvent) => {
  e.stopPropagation();
  action();
};

interface RowToggleProps {
  on: boolean;
  label: string;
  className: string;
  icon: LucideIcon;
  onToggle: () => void;
}

function RowToggle({ on, label, className, icon: Icon, onToggle }: RowToggleProps) {
  return (
    <button
      type="button"
      aria-pressed={on}
      title={label}
      aria-label={label}
      className={joinClassNames("thread-row-control", className, on && "is-on")}
      onClick={only(onToggle)}
    >
      <Icon size={15} fill={on ? "currentColor" : "none"} />
    </button>
  );
}

export const ThreadRow = memo(function ThreadRow({
  thread,
  selected,
  checked,
  onClick,
  onToggleCheck,
  onToggleStar,
  onToggleImportance,
  onContextMenu,
}: ThreadRowProps) {
  const unread = thread.hasUnread;
  const others = thread.participants.length - 1;
  const checkLabel = checked ? "Deselect" : "Select";
  const starLabel = thread.isPinned ? "Unstar" : "Star";
  const flagLabel = thread.isImportant ? "Remove flag" : "Flag as important";
  const rowRef = useRef<HTMLDivElement>(null);
  // A row selected from the keyboard may lie outside the scrolled view; bring it in.
  useEffect(() => {
    if (selected) rowRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);
  return (
    <div
      ref={rowRef}
      className={joinClassNames(
        "thread-row",
        selected && "is-selected",
        checked && "is-checked",
        unread && "is-unread",
      )}
      data-thread-id={thread.id}
      onContextMenu={onContextMenu}
    >
      {unread && <span className="thread-unread-dot" aria-hidden="true" />}
      <div className="thread-row-controls">
        <button
          type="button"
          role="checkbox"
          aria-checked={checked}
          title={checkLabel}
          aria-label={checkLabel}
          className="thread-row-control thread-check"
          onClick={only(onToggleCheck)}
        >
          <span className="thread-check-box">{checked && <Check size={11} strokeWidth={3} />}</span>
        </button>
        <RowToggle
          on={thread.isPinned}
          label={starLabel}
          className="thread-star"
          icon={Star}
          onToggle={onToggleStar}
        />
        <RowToggle
          on={thread.isImportant}
          label={flagLabel}
          className="thread-flag"
          icon={Flag}
          onToggle={onToggleImportance}
        />
      </div>
      <button type="button" className="thread-row-main" onClick={onClick}>
        <Avatar name={senderName(thread)} size={36} />
        <span className="thread-row-text">
          <span className="thread-row-line thread-row-from">
            <span className="thread-row-sender">{senderName(thread)}</span>
            {others > 0 && <span className="thread-row-others">{` +${others}`}</span>}
            {thread.messageCount > 1 && (
              <span className="thread-row-count">{thread.messageCount}</span>
            )}
          </span>
          <span className="thread-row-line thread-row-subject">
            <span className="thread-row-subject-text">{thread.subject}</span>
            {thread.hasAttachments && (
              <Paperclip size={12} className="thread-row-clip" aria-label="Has attachments" />
            )}
          </span>
          {thread.snippet !== "" && (
            <span className="thread-row-line thread-row-snippet">{thread.snippet}</span>
          )}
        </span>
        <RowTimestamp timestamp={thread.lastMessageAt} unread={unread} selected={selected} />
      </button>
    </div>
  );
});

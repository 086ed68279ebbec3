import type { DragEvent } from "react";

import type { Account } from "../../lib/accountsStore";
import { joinClassNames } from "../../lib/classNames";
import { UnreadCount } from "./UnreadCount";

export interface SidebarAccountItemProps {
  account: Account;
  active: boolean;
  collapsed: boolean;
  unread: number;
  index: number;
  isDragging: boolean;
  dropAbove: boolean;
  dropBelow: boolean;
  onClick: () => void;
  onDragStart: (e: DragEvent<HTMLDivElement>, index: number) => void;
  onDragOver: (e: DragEvent<HTMLDivElement>, index: number) => void;
  onDragLeave: (e: DragEvent<HTMLDivElement>, index: number) => void;
  onDrop: (e: DragEvent<HTMLDivElement>, index: number) => void;
  onDragEnd: (e: DragEvent<HTMLDivElement>, index: number) => void;
}

export function SidebarAccountItem(props: SidebarAccountItemProps) {
  const { account, active, collapsed, unread, index, isDragging, dropAbove, dropBelow } = props;
  return (
    <div
      className={joinClassNames(
        "sidebar-account",
        isDragging && "is-dragging",
        dropAbove && "drop-above",
        dropBelow && "drop-below",
      )}
      draggable
      data-index={index}
      onDragStart={(e) => props.onDragStart(e, index)}
      onDragOver={(e) => props.onDragOver(e, index)}
      onDragLeave={(e) => props.onDragLeave(e, index)}
      onDrop={(e) => props.onDrop(e, index)}
      onDragEnd={(e) => props.onDragEnd(e, index)}
    >
      <button
        type="button"
        className={joinClassNames(
          "sidebar-account-button",
          active && "is-active",
          collapsed && "is-collapsed",
        )}
        aria-current={active ? "true" : undefined}
        title={collapsed ? account.email : undefined}
        onClick={props.onClick}
      >
        <span className="sidebar-account-dot" style={{ background: account.color }} />
        {collapsed ? (
          unread > 0 && <UnreadCount count={unread} />
        ) : (
          <>
            <span className="sidebar-account-text">
              <span className="sidebar-account-name">{account.displayName}</span>
              <span className="sidebar-account-email">{account.email}</span>
            </span>
            {unread > 0 && <UnreadCount count={unread} />}
          </>
        )}
      </button>
    </div>
  );
}

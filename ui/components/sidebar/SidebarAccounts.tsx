import { useState, type DragEvent } from "react";

import { useAccountsStore } from "../../lib/accountsStore";
import { dropLine, dropReorder } from "../../lib/sidebarFolders";
import { inboxUnreadTotal } from "../../lib/unreadBadge";
import { SidebarAccountItem } from "./SidebarAccountItem";

type Drag = DragEvent<HTMLDivElement>;

// Every account in the store's order, reordered by dragging one onto another.
export function SidebarAccounts({ collapsed }: { collapsed: boolean }) {
  const accounts = useAccountsStore((s) => s.accounts);
  const folders = useAccountsStore((s) => s.folders);
  const activeAccountId = useAccountsStore((s) => s.activeAccountId);
  const setActiveAccount = useAccountsStore((s) => s.setActiveAccount);
  const reorderAccounts = useAccountsStore((s) => s.reorderAccounts);
  const [dragIndex, setDragIndex] = useState<number | null>(null);
  const [overIndex, setOverIndex] = useState<number | null>(null);

  const clear = () => {
    setDragIndex(null);
    setOverIndex(null);
  };
  const handlers = {
    onDragStart: (e: Drag, index: number) => {
      e.dataTransfer.effectAllowed = "move";
      e.dataTransfer.setData("text/plain", String(index));
      setDragIndex(index);
    },
    // Suppressing the default is what allows the drop.
    onDragOver: (e: Drag, index: number) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = "move";
      if (dragIndex !== null && dragIndex !== index) setOverIndex(index);
    },
    onDragLeave: (_e: Drag, index: number) => {
      if (overIndex === index) setOverIndex(null);
    },
    onDrop: (e: Drag, index: number) => {
      e.preventDefault();
      const move = dropReorder(dragIndex, index);
      if (move) void reorderAccounts(move.from, move.to);
      clear();
    },
    onDragEnd: clear,
  };

  return accounts.map((account, index) => {
    const line = dropLine(dragIndex, overIndex, index);
    return (
      <SidebarAccountItem
        key={account.id}
        account={account}
        active={account.id === activeAccountId}
        collapsed={collapsed}
        unread={inboxUnreadTotal(folders.filter((f) => f.accountId === account.id))}
        index={index}
        isDragging={dragIndex === index}
        dropAbove={line === "above"}
        dropBelow={line === "below"}
        onClick={() => setActiveAccount(account.id)}
        {...handlers}
      />
    );
  });
}

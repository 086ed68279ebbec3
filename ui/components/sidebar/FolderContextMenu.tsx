import { Pencil, Trash2 } from "lucide-react";
import { useEffect, useRef } from "react";

import type { Folder } from "../../lib/accountsStore";
import { canDeleteFolder } from "../../lib/sidebarFolders";

export interface FolderMenuState {
  folder: Folder;
  x: number;
  y: number;
}

export interface FolderContextMenuProps {
  state: FolderMenuState;
  onClose: () => void;
  onRequestRename: (folder: Folder) => void;
  onRequestDelete: (folder: Folder) => void;
}

export function FolderContextMenu({
  state,
  onClose,
  onRequestRename,
  onRequestDelete,
}: FolderContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      if (!menuRef.current?.contains(e.target as Node)) close.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    window.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  const { folder } = state;
  const deletable = canDeleteFolder(folder);
  return (
    <div
      ref={menuRef}
      className="folder-menu glass-surface glass-in no-drag"
      role="menu"
      style={{ left: state.x, top: state.y }}
    >
      <button
        type="button"
        role="menuitem"
        className="folder-menu-item"
        onClick={() => {
          onClose();
          onRequestRename(folder);
        }}
      >
        <Pencil size={14} aria-hidden="true" />
        Rename…
      </button>
      <button
        type="button"
        role="menuitem"
        className="folder-menu-item is-danger"
        aria-disabled={!deletable}
        title={deletable ? undefined : "Inbox cannot be deleted"}
        onClick={() => {
          if (!deletable) return;
          onClose();
          onRequestDelete(folder);
        }}
      >
        <Trash2 size={14} aria-hidden="true" />
        Delete…
      </button>
    </div>
  );
}

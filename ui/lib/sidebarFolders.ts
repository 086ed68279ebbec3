// The sidebar's folder and account logic: which account and folders it shows, folder icons,
// the rename path, the delete confirmation's texts and the drag-reorder indices.

export interface SidebarFolder {
  accountId: number;
  name: string;
  path: string;
  specialUse?: string | null;
  // The server's hierarchy separator: null for a flat namespace, undefined when not known.
  delimiter?: string | null;
}

// The active account, else the first, else none.
export function shownAccount<A extends { id: number }>(
  accounts: readonly A[],
  activeAccountId: number | null,
): A | null {
  return accounts.find((a) => a.id === activeAccountId) ?? accounts[0] ?? null;
}

export function shownFolders<F extends SidebarFolder>(
  folders: readonly F[],
  account: { id: number } | null,
): F[] {
  return account ? folders.filter((f) => f.accountId === account.id) : [];
}

export type FolderIcon =
  | "inbox"
  | "send"
  | "file-text"
  | "archive"
  | "trash"
  | "shield-alert"
  | "clock"
  | "star"
  | "folder";

const ICON_BY_SPECIAL_USE: Readonly<Record<string, FolderIcon>> = {
  inbox: "inbox",
  sent: "send",
  drafts: "file-text",
  archive: "archive",
  trash: "trash",
  spam: "shield-alert",
};

// The special use first, then substrings of the name ("Cabinet" holds "bin").
export function folderIconFor(folder: Pick<SidebarFolder, "name" | "specialUse">): FolderIcon {
  const bySpecialUse = folder.specialUse ? ICON_BY_SPECIAL_USE[folder.specialUse] : undefined;
  if (bySpecialUse) return bySpecialUse;
  const name = folder.name.toLowerCase();
  if (name.includes("snooze")) return "clock";
  if (name.includes("star") || name.includes("flag")) return "star";
  if (name.includes("spam") || name.includes("junk") || /lixo\s*electr/.test(name))
    return "shield-alert";
  if (name.includes("trash") || name.includes("bin") || name.includes("lixo")) return "trash";
  return "folder";
}

export const unreadCountText = (count: number): string => (count > 99 ? "99+" : String(count));

// The path a rename asks for, or null when the trimmed name is blank or unchanged. The folder
// keeps its parent: everything up to its own delimiter's last occurrence. A "." or "/" inside a
// name on a server with the other delimiter is part of the name, not a level. Only when the
// delimiter is not known does the later of the last "/" and "." stand in for it.
export function renamedPath(
  folder: Pick<SidebarFolder, "name" | "path" | "delimiter">,
  text: string,
): string | null {
  const name = text.trim();
  if (name === "" || name === folder.name) return null;
  const cut =
    folder.delimiter === undefined
      ? Math.max(folder.path.lastIndexOf("/"), folder.path.lastIndexOf("."))
      : folder.delimiter
        ? folder.path.lastIndexOf(folder.delimiter)
        : -1;
  return cut < 0 ? name : folder.path.slice(0, cut + 1) + name;
}

// "Delete" is offered for every folder but the inbox.
export const canDeleteFolder = (folder: Pick<SidebarFolder, "specialUse">): boolean =>
  folder.specialUse !== "inbox";

export function deleteConfirmation(folder: Pick<SidebarFolder, "name" | "specialUse">): {
  title: string;
  message: string;
} {
  const title = `Delete ${folder.name || "folder"}?`;
  const message = folder.specialUse
    ? `"${folder.name}" is a system folder. Deleting it may cause problems with sent/received mail. All messages inside will also be removed.`
    : `All messages inside "${folder.name}" will be removed. This cannot be undone.`;
  return { title, message };
}

// Where the drop line sits on the account under the pointer: above it when the dragged account
// comes from below, below it when from above; none on itself or without a drag.
export function dropLine(
  draggedIndex: number | null,
  targetIndex: number | null,
  index: number,
): "above" | "below" | null {
  if (draggedIndex === null || targetIndex !== index || draggedIndex === index) return null;
  return draggedIndex > index ? "above" : "below";
}

// The reorder a drop asks for, or null for a drop without a drag or onto the dragged account.
export function dropReorder(
  draggedIndex: number | null,
  index: number,
): { from: number; to: number } | null {
  if (draggedIndex === null || draggedIndex === index) return null;
  return { from: draggedIndex, to: index };
}

// The move-to-folder palette's candidates, filter and highlighted row.

export interface PaletteFolder {
  id: number;
  accountId: number;
  name: string;
  path: string;
}

// The other folders of the conversation's account, in the store's order.
export function moveCandidates<F extends PaletteFolder>(
  folders: readonly F[],
  thread: { accountId: number; folderId: number },
): F[] {
  return folders.filter((f) => f.accountId === thread.accountId && f.id !== thread.folderId);
}

// A blank text shows every candidate; otherwise the text, as typed (untrimmed), must occur in the
// name or the path, ignoring case.
export function filterFolders<F extends PaletteFolder>(
  candidates: readonly F[],
  text: string,
): F[] {
  if (text.trim() === "") return [...candidates];
  const needle = text.toLowerCase();
  return candidates.filter(
    (f) => f.name.toLowerCase().includes(needle) || f.path.toLowerCase().includes(needle),
  );
}

// The highlight after the list changed length: kept, or the last row when the list got shorter.
export function clampHighlight(index: number, length: number): number {
  return Math.max(0, Math.min(index, length - 1));
}

export type PaletteKeyOutcome =
  | { kind: "close" }
  | { kind: "highlight"; index: number }
  | { kind: "move"; path: string }
  | { kind: "none" };

// Escape, the arrows and Enter in the palette's text field; null for any other key (typed
// normally). Every handled key suppresses its default.
export function paletteKey(
  key: string,
  rows: readonly PaletteFolder[],
  highlight: number,
): PaletteKeyOutcome | null {
  switch (key) {
    case "Escape":
      return { kind: "close" };
    case "ArrowDown":
      return { kind: "highlight", index: clampHighlight(highlight + 1, rows.length) };
    case "ArrowUp":
      return { kind: "highlight", index: clampHighlight(highlight - 1, rows.length) };
    case "Enter": {
      const row = rows[highlight];
      return row ? { kind: "move", path: row.path } : { kind: "none" };
    }
    default:
      return null;
  }
}

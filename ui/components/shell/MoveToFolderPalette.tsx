// The move-to-folder palette mounts here; it shows itself only while a move is chosen.
export function MoveToFolderPalette() {
  return null;
}

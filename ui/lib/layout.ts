// Column arithmetic of the main layout and its pane resizer.
export const SIDEBAR_WIDTH = 240;
export const SIDEBAR_COLLAPSED_WIDTH = 64;
export const RESIZER_WIDTH = 6;
export const LIST_MIN_WIDTH = 320;
export const LIST_MAX_WIDTH = 720;

export type LayoutMode = "settings" | "withReader" | "listOnly";

export function layoutMode(settingsOpen: boolean, readingPane: string): LayoutMode {
  if (settingsOpen) return "settings";
  return readingPane === "right" ? "withReader" : "listOnly";
}

export function gridColumns(
  mode: LayoutMode,
  sidebarCollapsed: boolean,
  listWidth: number,
): string {
  const sidebar = `${sidebarCollapsed ? SIDEBAR_COLLAPSED_WIDTH : SIDEBAR_WIDTH}px`;
  switch (mode) {
    case "settings":
      return "minmax(0, 1fr)";
    case "withReader":
      return `${sidebar} ${listWidth}px ${RESIZER_WIDTH}px minmax(0, 1fr)`;
    case "listOnly":
      return `${sidebar} minmax(0, 1fr)`;
  }
}

// The width follows the pointer directly, within the bounds.
export function draggedWidth(
  startValue: number,
  startX: number,
  x: number,
  min: number,
  max: number,
): number {
  return Math.min(max, Math.max(min, startValue + (x - startX)));
}

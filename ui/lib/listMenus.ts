// Small rules of the list's menus and import that the views share.
import { errorText } from "./concurrency";

export const CONTEXT_MENU_WIDTH = 200;
export const CONTEXT_MENU_MAX_HEIGHT = 320;
const EDGE = 8;

// Keeps a menu opened at the pointer 8 px inside the window's right and bottom edges.
export function contextMenuPosition(
  x: number,
  y: number,
  windowWidth: number,
  windowHeight: number,
): { x: number; y: number } {
  return {
    x: Math.min(x, windowWidth - CONTEXT_MENU_WIDTH - EDGE),
    y: Math.min(y, windowHeight - CONTEXT_MENU_MAX_HEIGHT - EDGE),
  };
}

export function importedText(n: number): string {
  return `Imported ${n} message${n === 1 ? "" : "s"}`;
}

// A command's failure is its error text; a failure of the page's own code reads "Error: …".
export function failureText(error: unknown): string {
  return error instanceof Error ? `Error: ${error.message}` : errorText(error);
}

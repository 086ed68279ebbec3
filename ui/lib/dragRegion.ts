// Window drag regions: pressing the primary button inside an element of the class "drag-region"
// and moving starts the shell's window move, unless a nearer ancestor (or the element itself)
// has the class "no-drag". The move starts on the first movement, not on the press: a press
// that is released at once stays a click (and two make a double-click), instead of leaving the
// window manager in a move that waits for the next press.
import { mainWindow } from "./shellWindow";

export const DRAG_THRESHOLD_PX = 3;

export function isInDragRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest(".drag-region, .no-drag")?.classList.contains("drag-region") ?? false;
}

export function armsDrag(event: Pick<MouseEvent, "button" | "detail" | "target">): boolean {
  // The second press of a double-click belongs to the double-click.
  return event.button === 0 && event.detail <= 1 && isInDragRegion(event.target);
}

export function movedEnough(from: { x: number; y: number }, to: { x: number; y: number }) {
  return Math.hypot(to.x - from.x, to.y - from.y) >= DRAG_THRESHOLD_PX;
}

export function installDragRegions(
  doc: Document = document,
  startDragging: () => Promise<unknown> = mainWindow.startDragging,
): () => void {
  let pressedAt: { x: number; y: number } | null = null;
  const onDown = (e: MouseEvent) => {
    pressedAt = armsDrag(e) ? { x: e.screenX, y: e.screenY } : null;
  };
  const onMove = (e: MouseEvent) => {
    if (!pressedAt) return;
    if ((e.buttons & 1) === 0) {
      pressedAt = null;
      return;
    }
    if (!movedEnough(pressedAt, { x: e.screenX, y: e.screenY })) return;
    pressedAt = null;
    startDragging().catch((error: unknown) => console.error("startDragging failed:", error));
  };
  const onUp = () => {
    pressedAt = null;
  };
  doc.addEventListener("mousedown", onDown);
  doc.addEventListener("mousemove", onMove);
  doc.addEventListener("mouseup", onUp);
  return () => {
    doc.removeEventListener("mousedown", onDown);
    doc.removeEventListener("mousemove", onMove);
    doc.removeEventListener("mouseup", onUp);
  };
}

// Window drag regions: a primary press inside an element of the class "drag-region" starts the
// shell's window move, unless a nearer ancestor (or the element itself) has the class "no-drag".
import { mainWindow } from "./shellWindow";

export function isInDragRegion(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest(".drag-region, .no-drag")?.classList.contains("drag-region") ?? false;
}

export function shouldStartDrag(event: Pick<MouseEvent, "button" | "detail" | "target">): boolean {
  // Only the first press: the second of a double-click is the title bar's maximize toggle.
  return event.button === 0 && event.detail <= 1 && isInDragRegion(event.target);
}

export function installDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (!shouldStartDrag(event)) return;
    mainWindow
      .startDragging()
      .catch((error: unknown) => console.error("startDragging failed:", error));
  };
  doc.addEventListener("mousedown", onMouseDown);
  return () => doc.removeEventListener("mousedown", onMouseDown);
}

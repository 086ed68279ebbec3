import { useRef, useState, type PointerEvent } from "react";

import { joinClassNames } from "../../lib/classNames";
import { draggedWidth, LIST_MAX_WIDTH, LIST_MIN_WIDTH } from "../../lib/layout";

export interface PaneResizerProps {
  value: number;
  min?: number;
  max?: number;
  onChange: (width: number) => void;
}

interface Drag {
  pointerId: number;
  startX: number;
  startValue: number;
}

export function PaneResizer({
  value,
  min = LIST_MIN_WIDTH,
  max = LIST_MAX_WIDTH,
  onChange,
}: PaneResizerProps) {
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || drag.current) return;
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // Without the capture the drag still follows moves over the strip.
    }
    drag.current = { pointerId: e.pointerId, startX: e.clientX, startValue: value };
    setDragging(true);
  };

  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    onChange(draggedWidth(d.startValue, d.startX, e.clientX, min, max));
  };

  const onPointerEnd = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId) return;
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
    drag.current = null;
    setDragging(false);
  };

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      className={joinClassNames("pane-resizer", dragging && "is-dragging")}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
      onLostPointerCapture={onPointerEnd}
    />
  );
}

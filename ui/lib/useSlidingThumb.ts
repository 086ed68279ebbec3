// Places the sliding selection mark of a segmented control under its active option.
import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties } from "react";

export interface ThumbPlacement {
  left: number;
  width: number;
  // The first placement jumps into place; later ones glide.
  animate: boolean;
}

export function thumbStyleFor(placement: ThumbPlacement | null): CSSProperties {
  if (!placement) return { opacity: 0, visibility: "hidden" };
  return {
    width: placement.width,
    transform: `translateX(${placement.left}px)`,
    ...(placement.animate ? {} : { transition: "none" }),
  };
}

export function useSlidingThumb(value: string) {
  const trackRef = useRef<HTMLDivElement>(null);
  const placedOnce = useRef(false);
  const [placement, setPlacement] = useState<ThumbPlacement | null>(null);

  const measure = useCallback(() => {
    const track = trackRef.current;
    const active = track?.querySelector<HTMLElement>(':scope > [data-active="true"]');
    if (!active) {
      setPlacement(null);
      return;
    }
    const next = {
      left: active.offsetLeft,
      width: active.offsetWidth,
      animate: placedOnce.current,
    };
    placedOnce.current = true;
    setPlacement((prev) =>
      prev && prev.left === next.left && prev.width === next.width && prev.animate === next.animate
        ? prev
        : next,
    );
  }, []);

  useLayoutEffect(measure, [value, measure]);

  useLayoutEffect(() => {
    const track = trackRef.current;
    if (!track || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(track);
    for (const child of Array.from(track.children)) observer.observe(child);
    return () => observer.disconnect();
  }, [measure]);

  return { trackRef, thumbStyle: thumbStyleFor(placement) };
}

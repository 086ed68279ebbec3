// How many rows of a long list to render now: the first screenfuls at once, then twice as many
// each frame, as transitions, so a folder of thousands of conversations shows at once and every
// row is built in a few steps (each step's layout covers the whole list, so small steps cost
// more in all). Starts over when `key` changes; follows the list down when it shrinks, so a list
// that grows again is built up in steps again.
import { startTransition, useEffect, useState } from "react";

export const FIRST_ROWS = 200;

export function useGrowingCount(total: number, key: unknown): number {
  const [state, setState] = useState({ key, count: FIRST_ROWS });
  const kept = state.key === key ? state.count : FIRST_ROWS;
  const count = Math.max(FIRST_ROWS, Math.min(kept, total));
  if (state.key !== key || state.count !== count) setState({ key, count });
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() =>
      startTransition(() => setState({ key, count: count * 2 })),
    );
    return () => cancelAnimationFrame(frame);
  }, [count, total, key]);
  return Math.min(count, total);
}

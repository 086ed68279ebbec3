// How many rows of a long list to render now: the first screenfuls at once, the rest added a
// block per frame as transitions, so a folder of thousands of conversations shows at once and
// stays responsive while the remaining rows are built. Starts over when `key` changes; follows
// the list down when it shrinks, so a list that grows again is built up in blocks again.
import { startTransition, useEffect, useState } from "react";

export const FIRST_ROWS = 200;
export const ROWS_PER_STEP = 200;

export function useGrowingCount(total: number, key: unknown): number {
  const [state, setState] = useState({ key, count: FIRST_ROWS });
  const kept = state.key === key ? state.count : FIRST_ROWS;
  const count = Math.max(FIRST_ROWS, Math.min(kept, total));
  if (state.key !== key || state.count !== count) setState({ key, count });
  useEffect(() => {
    if (count >= total) return;
    const frame = requestAnimationFrame(() =>
      startTransition(() => setState({ key, count: count + ROWS_PER_STEP })),
    );
    return () => cancelAnimationFrame(frame);
  }, [count, total, key]);
  return Math.min(count, total);
}

// Multi-row upserts cut into batches: each batch is one statement whose k-th row takes the
// parameters $(n·k+1) … $(n·k+n), run after the batch before it.
import type { Database, SqlValue } from "../db";

export interface BulkUpsert<T> {
  insert: string; // "INSERT INTO t (c1, …, cn)"
  onConflict: string; // "ON CONFLICT (…) DO UPDATE SET …"
  columns: number;
  batchSize: number;
  values: (entry: T) => SqlValue[];
}

export async function runBulkUpsert<T>(db: Database, spec: BulkUpsert<T>, entries: T[]) {
  for (let start = 0; start < entries.length; start += spec.batchSize) {
    const batch = entries.slice(start, start + spec.batchSize);
    const rows = batch.map((_, k) => {
      const params = Array.from({ length: spec.columns }, (_, i) => `$${k * spec.columns + i + 1}`);
      return `(${params.join(", ")})`;
    });
    await db.execute(
      `${spec.insert} VALUES ${rows.join(", ")} ${spec.onConflict}`,
      batch.flatMap(spec.values),
    );
  }
}

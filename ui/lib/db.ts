// The store handle of the data layer: opened once per page life through the shell's SQL bridge,
// and the one place where statements go out. While a transaction is open, statements of other
// callers wait until it ends, so they never run inside it (or get rolled back with it).
import { api } from "./api";
import { invoke } from "./ipc";

export type SqlValue = string | number | boolean | null | undefined | readonly unknown[];

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface Database {
  // The connection string the bridge knows the store by.
  readonly url: string;
  execute(query: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
  select<T>(query: string, values?: readonly SqlValue[]): Promise<T[]>;
  // Runs `work` inside BEGIN … COMMIT on the one connection; rolls back and rejects with the first
  // error. `work` must issue its statements through the handle it is given.
  transaction<T>(work: (tx: Database) => Promise<T>): Promise<T>;
}

// Booleans bind as 1/0, lists as their JSON text, absent values as NULL.
export function toBindValue(value: SqlValue): string | number | null {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (Array.isArray(value)) return JSON.stringify(value);
  return value as string | number;
}

function bridgeExecute(url: string, query: string, values: readonly SqlValue[]) {
  return invoke<ExecuteResult>("plugin:sql|execute", {
    db: url,
    query,
    values: values.map(toBindValue),
  });
}

function bridgeSelect<T>(url: string, query: string, values: readonly SqlValue[]) {
  return invoke<T[]>("plugin:sql|select", { db: url, query, values: values.map(toBindValue) });
}

function makeDatabase(url: string): Database {
  let open: Promise<void> | null = null;

  async function outside<T>(send: () => Promise<T>): Promise<T> {
    while (open) await open;
    return send();
  }

  const inside: Database = {
    url,
    execute: (query, values = []) => bridgeExecute(url, query, values),
    select: <T>(query: string, values: readonly SqlValue[] = []) =>
      bridgeSelect<T>(url, query, values),
    transaction: (work) => work(inside),
  };

  return {
    url,
    execute: (query, values = []) => outside(() => bridgeExecute(url, query, values)),
    select: <T>(query: string, values: readonly SqlValue[] = []) =>
      outside(() => bridgeSelect<T>(url, query, values)),
    async transaction<T>(work: (tx: Database) => Promise<T>): Promise<T> {
      while (open) await open;
      let release = () => {};
      open = new Promise<void>((resolve) => (release = resolve));
      try {
        await inside.execute("BEGIN");
        try {
          const out = await work(inside);
          await inside.execute("COMMIT");
          return out;
        } catch (error) {
          await inside.execute("ROLLBACK").catch(() => {});
          throw error;
        }
      } finally {
        open = null;
        release();
      }
    },
  };
}

let handle: Database | null = null;
let opening: Promise<Database> | null = null;

// The cached handle, or a new load of the store whose connection string the core gives. A
// failure keeps nothing, so the next call tries again.
export function openDatabase(): Promise<Database> {
  if (handle) return Promise.resolve(handle);
  if (!opening) {
    opening = (async () => {
      try {
        const url = await api.getDatabaseUrl();
        const loaded = await invoke<string>("plugin:sql|load", { db: url });
        handle = makeDatabase(loaded);
        return handle;
      } finally {
        opening = null;
      }
    })();
  }
  return opening;
}

// Forgets the handle, as a reload of the page does (tests).
export function forgetDatabase(): void {
  handle = null;
  opening = null;
}

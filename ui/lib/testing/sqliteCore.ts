/// <reference types="node" />
// A stand-in for the core in front-end tests: the SQL bridge over real SQLite (better-sqlite3)
// with the bridge's binding rules, fed the store's own migration files, plus the few commands
// the data layer calls and an in-memory credential store.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import Database from "better-sqlite3";

import { forgetDatabase } from "../db";
import { setTransport, type Transport } from "../ipc";

const MIGRATIONS_DIR = join(
  dirname(fileURLToPath(import.meta.url)),
  "../../../src/store/migrations",
);

export interface Migration {
  version: number;
  sql: string;
}

export function storeMigrations(): Migration[] {
  return readdirSync(MIGRATIONS_DIR)
    .filter((f) => f.endsWith(".sql"))
    .sort()
    .map((f) => ({
      version: Number(/^(\d+)_/.exec(f)![1]),
      sql: readFileSync(join(MIGRATIONS_DIR, f), "utf8"),
    }));
}

export const DB_URL = "sqlite:/test/ostrel.db";

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown;

export interface FakeCore {
  db: Database.Database;
  // Every call the page made, in order.
  calls: { cmd: string; args: Args }[];
  // The credential store: key → secret.
  secrets: Map<string, string>;
  // Overrides of single commands (a failing load, a refusing credential store, …).
  handlers: Map<string, Handler>;
  // The SQL texts run through execute and select, in order.
  statements(): string[];
  // Runs before the bridge executes a statement (to interleave another caller).
  beforeExecute: ((query: string) => void) | null;
  close(): void;
}

// The bridge binds $n to the n-th value wherever it stands; absent values bind as NULL.
function bindObject(query: string, values: unknown[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  let highest = values.length;
  for (const m of query.matchAll(/\$(\d+)/g)) highest = Math.max(highest, Number(m[1]));
  for (let n = 1; n <= highest; n++) {
    const v = values[n - 1];
    out[n] = typeof v === "number" && Number.isInteger(v) ? BigInt(v) : (v ?? null);
  }
  return out;
}

function applyMigrations(db: Database.Database, migrations: Migration[]) {
  db.exec("CREATE TABLE IF NOT EXISTS _ostrel_migrations (version INTEGER PRIMARY KEY)");
  const done = new Set(
    db
      .prepare("SELECT version FROM _ostrel_migrations")
      .all()
      .map((r) => (r as { version: number }).version),
  );
  for (const m of migrations) {
    if (done.has(m.version)) continue;
    db.transaction(() => {
      db.exec(m.sql);
      db.prepare("INSERT INTO _ostrel_migrations (version) VALUES (?)").run(m.version);
    })();
  }
}

function runSql(db: Database.Database, query: string, values: unknown[], rows: boolean) {
  const st = db.prepare(query);
  const bound = bindObject(query, values);
  if (rows) return st.all(bound);
  const r = st.run(bound);
  return { rowsAffected: r.changes, lastInsertId: Number(r.lastInsertRowid) };
}

export function startFakeCore(migrations: Migration[] = storeMigrations()): FakeCore {
  const db = new Database(":memory:");
  db.pragma("foreign_keys = ON");
  let loaded = false;
  const core: FakeCore = {
    db,
    calls: [],
    secrets: new Map(),
    handlers: new Map(),
    beforeExecute: null,
    statements: () =>
      core.calls
        .filter((c) => c.cmd === "plugin:sql|execute" || c.cmd === "plugin:sql|select")
        .map((c) => c.args.query as string),
    close: () => {
      setTransport(null);
      forgetDatabase();
      db.close();
    },
  };
  const builtIn: Record<string, Handler> = {
    get_database_url: () => DB_URL,
    "plugin:sql|load": (a) => {
      if (a.db !== DB_URL) throw `load refused: ${String(a.db)} is not the application's database`;
      if (!loaded) applyMigrations(db, migrations);
      loaded = true;
      return DB_URL;
    },
    "plugin:sql|execute": (a) => {
      core.beforeExecute?.(a.query as string);
      return runSql(db, a.query as string, (a.values as unknown[]) ?? [], false);
    },
    "plugin:sql|select": (a) => runSql(db, a.query as string, (a.values as unknown[]) ?? [], true),
    secrets_save: (a) => {
      core.secrets.set(a.key as string, a.value as string);
      return null;
    },
    secrets_load: (a) => core.secrets.get(a.key as string) ?? null,
    secrets_delete: (a) => {
      core.secrets.delete(a.key as string);
      return null;
    },
  };
  const transport: Transport = async (cmd, args) => {
    // The page's arguments travel as JSON.
    const sent = JSON.parse(JSON.stringify(args)) as Args;
    core.calls.push({ cmd, args: sent });
    const handler = core.handlers.get(cmd) ?? builtIn[cmd];
    let reply: Awaited<ReturnType<Transport>>;
    try {
      if (!handler) throw `Command ${cmd} not found`;
      reply = { ok: true, value: handler(sent) ?? null };
    } catch (e) {
      reply = { ok: false, error: e instanceof Error ? e.message : String(e) };
    }
    await Promise.resolve();
    return reply;
  };
  forgetDatabase();
  setTransport(transport);
  return core;
}

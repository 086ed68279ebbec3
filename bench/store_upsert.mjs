// Upserting 10,000 message summaries through the data layer and the SQL bridge, from the real
// page, against the same statements run directly on SQLite (better-sqlite3, same migrations and
// pragmas). Prints both medians and their ratio.
//   dbus-run-session -- node bench/store_upsert.mjs [PATH-TO-AUTOMATION-BUILD] [RUNS]
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { startApp } from "../e2e/harness.mjs";
import { pageBundle, requireUi, root } from "./page_bundle.mjs";

const exe = resolve(process.argv[2] ?? join(root, "build-automation/ostrel"));
const runs = Number(process.argv[3] ?? 3);
const N = 10000;

const Database = requireUi("better-sqlite3");

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A store made like the program's: same migrations, WAL, foreign keys and sync level.
function directStore(synchronous) {
  const dir = mkdtempSync(join(tmpdir(), "ostrel-bench-db-"));
  const db = new Database(join(dir, "ostrel.db"));
  db.pragma("journal_mode = WAL");
  db.pragma("foreign_keys = ON");
  db.pragma(`synchronous = ${synchronous}`);
  const migrations = join(root, "src/store/migrations");
  for (const f of readdirSync(migrations).sort()) {
    db.exec(readFileSync(join(migrations, f), "utf8"));
  }
  db.exec(
    "INSERT INTO accounts (id, email, imap_host, imap_port, imap_security, imap_password_enc) " +
      "VALUES (1, 'me@bench.test', 'h', 993, 'ssl', 'x')",
  );
  const folder = db.prepare(
    "INSERT INTO folders (id, account_id, path, name) VALUES (?, 1, ?, ?)",
  );
  for (let f = 1; f <= 10; f++) folder.run(f, `F${f}`, `F${f}`);
  return {
    db,
    remove: () => (db.close(), rmSync(dir, { recursive: true, force: true })),
  };
}

// The statements as the data layer sent them, each prepared once per distinct text (as the
// bridge's statement cache does), bound by number and run.
function directRun(db, statements) {
  const prepared = new Map();
  const start = performance.now();
  for (const { query, values } of statements) {
    if (!prepared.has(query)) prepared.set(query, db.prepare(query));
    prepared
      .get(query)
      .run(Object.fromEntries(values.map((v, i) => [i + 1, v])));
  }
  return performance.now() - start;
}

const app = await startApp(exe);
try {
  const { driver } = app;
  await driver.executeScript(await pageBundle("store_upsert_page.ts"));
  const call = (body, ...args) =>
    driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (${body})(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`,
      ...args,
    );
  await call("() => window.__benchSetup()");
  const page = [];
  for (let r = 0; r < runs; r++)
    page.push(await call("(n, f) => window.__benchUpsert(n, f)", N, r + 2));
  if (page.some((t) => typeof t !== "number"))
    throw new Error(`page run failed: ${JSON.stringify(page)}`);
  const sync = await call(
    `async () => {
       const h = window.webkit.messageHandlers.ostrel;
       const r = await h.postMessage({ cmd: "get_database_url", args: {} });
       const s = await h.postMessage({ cmd: "plugin:sql|select",
         args: { db: r.value, query: "PRAGMA synchronous", values: [] } });
       return s.value[0].synchronous;
     }`,
  );
  const store = directStore(sync);
  const direct = [];
  let statements = 0;
  try {
    for (let r = 0; r < runs; r++) {
      const sent = await call(
        "(n, f) => window.__benchStatements(n, f)",
        N,
        r + 2,
      );
      statements = sent.length;
      direct.push(directRun(store.db, sent));
    }
  } finally {
    store.remove();
  }
  const p = median(page);
  const d = median(direct);
  console.log(
    `${N} summaries in ${statements} statements (synchronous=${sync})`,
  );
  console.log(
    `through the page, data layer and bridge: ${page.map((t) => t.toFixed(0)).join(", ")} ms (median ${p.toFixed(0)})`,
  );
  console.log(
    `directly on SQLite:                      ${direct.map((t) => t.toFixed(0)).join(", ")} ms (median ${d.toFixed(0)})`,
  );
  console.log(`ratio: ${(p / d).toFixed(2)} (target: at most 3)`);
} finally {
  await app.stop();
}

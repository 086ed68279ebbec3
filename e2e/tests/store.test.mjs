// The local store from the real page: opened through get_database_url and the SQL bridge, a
// setting written and read back, still there after a restart; other stores refused.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { pageCall, startApp } from "../harness.mjs";

const runs = [];
after(async () => {
  for (const app of runs) await app.stop();
});

async function openStore(driver) {
  const url = await pageCall(driver, "get_database_url");
  assert.equal(url.ok, true);
  assert.deepEqual(
    await pageCall(driver, "plugin:sql|load", { db: url.value }),
    url,
  );
  return url.value;
}

const readTheme = (driver, db) =>
  pageCall(driver, "plugin:sql|select", {
    db,
    query: "SELECT value FROM settings WHERE key = $1",
    values: ["theme"],
  });

test("a setting written from the page survives a restart of the executable", async () => {
  const dir = mkdtempSync(join(tmpdir(), "ostrel-e2e-restart-"));
  const first = await startApp(process.env.OSTREL_E2E_EXE, { dir });
  runs.push(first);
  const db = await openStore(first.driver);
  assert.ok(existsSync(join(first.dir, "ostrel-files", "ostrel.db")));
  assert.deepEqual(await readTheme(first.driver, db), {
    ok: true,
    value: [{ value: "system" }],
  });
  const write = await pageCall(first.driver, "plugin:sql|execute", {
    db,
    query:
      "INSERT INTO settings (key, value, updated_at) VALUES ($1, $2, unixepoch()) " +
      "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = unixepoch()",
    values: ["theme", "black"],
  });
  assert.deepEqual(write.value.rowsAffected, 1);
  assert.deepEqual(await readTheme(first.driver, db), {
    ok: true,
    value: [{ value: "black" }],
  });

  await first.stop();
  runs.pop();
  const second = await startApp(process.env.OSTREL_E2E_EXE, { dir });
  runs.push(second);
  const again = await openStore(second.driver);
  assert.deepEqual(await readTheme(second.driver, again), {
    ok: true,
    value: [{ value: "black" }],
  });
  await second.stop();
  runs.pop();
  rmSync(dir, { recursive: true, force: true });
});

test("the page cannot load another store or attach one", async () => {
  const app = await startApp(process.env.OSTREL_E2E_EXE);
  runs.push(app);
  const elsewhere = mkdtempSync(join(tmpdir(), "ostrel-other-"));
  try {
    const other = `sqlite:${join(elsewhere, "other.db")}`;
    assert.deepEqual(
      await pageCall(app.driver, "plugin:sql|load", { db: other }),
      {
        ok: false,
        error: `load refused: ${other} is not the application's database`,
      },
    );
    const db = await openStore(app.driver);
    assert.deepEqual(
      await pageCall(app.driver, "plugin:sql|execute", {
        db,
        query: `ATTACH DATABASE '${join(elsewhere, "x.db")}' AS x`,
      }),
      { ok: false, error: "not authorized: ATTACH and DETACH are refused" },
    );
    assert.equal(existsSync(join(elsewhere, "other.db")), false);
    assert.equal(existsSync(join(elsewhere, "x.db")), false);
  } finally {
    rmSync(elsewhere, { recursive: true, force: true });
  }
});

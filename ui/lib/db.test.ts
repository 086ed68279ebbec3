import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { openDatabase } from "./db";
import { startFakeCore, type FakeCore } from "./testing/sqliteCore";

let core: FakeCore;
beforeEach(() => {
  core = startFakeCore();
});
afterEach(() => core.close());

const loads = () => core.calls.filter((c) => c.cmd === "plugin:sql|load").length;

describe("openDatabase", () => {
  it("loads the store once per page life with the core's connection string", async () => {
    const [a, b] = await Promise.all([openDatabase(), openDatabase()]);
    await openDatabase();
    expect(a).toBe(b);
    expect(a.url).toBe("sqlite:/test/ostrel.db");
    expect(loads()).toBe(1);
    expect(core.calls[0].cmd).toBe("get_database_url");
    expect(core.calls[1].args).toEqual({ db: "sqlite:/test/ostrel.db" });
  });

  it("keeps nothing after a failed load and tries again on the next call", async () => {
    core.handlers.set("plugin:sql|load", () => {
      throw "migration 5 failed: disk I/O error";
    });
    await expect(openDatabase()).rejects.toBe("migration 5 failed: disk I/O error");
    core.handlers.delete("plugin:sql|load");
    const db = await openDatabase();
    expect(await db.select("SELECT value FROM settings WHERE key = $1", ["theme"])).toEqual([
      { value: "system" },
    ]);
    expect(loads()).toBe(2);
  });

  it("binds booleans as 1/0, lists as JSON text and absent values as NULL", async () => {
    const db = await openDatabase();
    await db.execute("CREATE TABLE t (a, b, c, d)");
    await db.execute("INSERT INTO t (d, a, b, c) VALUES ($4, $1, $2, $3)", [
      true,
      ["Seen"],
      undefined,
      "x",
    ]);
    expect(await db.select("SELECT * FROM t")).toEqual([{ a: 1, b: '["Seen"]', c: null, d: "x" }]);
    expect(core.calls.at(-2)!.args.values).toEqual([1, '["Seen"]', null, "x"]);
  });
});

describe("transactions", () => {
  it("hold other callers' statements until the transaction ends", async () => {
    const db = await openDatabase();
    await db.execute("CREATE TABLE t (x)");
    let other: Promise<unknown> | null = null;
    core.beforeExecute = (q) => {
      if (q === "BEGIN") other = db.execute("INSERT INTO t VALUES ('other')");
    };
    await expect(
      db.transaction(async (tx) => {
        await tx.execute("INSERT INTO t VALUES ('mine')");
        throw new Error("changed my mind");
      }),
    ).rejects.toThrow("changed my mind");
    await other;
    expect(core.statements().slice(-4)).toEqual([
      "BEGIN",
      "INSERT INTO t VALUES ('mine')",
      "ROLLBACK",
      "INSERT INTO t VALUES ('other')",
    ]);
    expect(await db.select("SELECT x FROM t")).toEqual([{ x: "other" }]);
  });
});

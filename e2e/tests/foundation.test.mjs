// The real executable in a real window: the bridge, the policy, navigation and the data folder.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { pageCall, startApp, waitFor } from "../harness.mjs";

let app;

before(async () => {
  app = await startApp(process.env.OSTREL_E2E_EXE);
});

after(async () => {
  await app?.stop();
});

test("the page calls ping and gets pong", async () => {
  assert.deepEqual(await pageCall(app.driver, "ping"), { ok: true, value: "pong" });
});

test("rejected commands reach the page as their error text", async () => {
  assert.deepEqual(await pageCall(app.driver, "nope"), {
    ok: false,
    error: "Command nope not found",
  });
  assert.deepEqual(await pageCall(app.driver, "log_frontend", { message: "m" }), {
    ok: false,
    error:
      "invalid args `level` for command `log_frontend`: command log_frontend missing required key level",
  });
});

test("the start page shows the hidden window", async () => {
  await waitFor(
    async () => (await pageCall(app.driver, "plugin:window|is_visible")).value === true,
    10000,
    "the window to be shown",
  );
  assert.equal(await app.driver.getTitle(), "Ostrel");
});

test("inline script and eval are blocked by the policy", async () => {
  const result = await app.driver.executeScript(`
    const s = document.createElement("script");
    s.textContent = "window.__inlineRan = true;";
    document.head.appendChild(s);
    let evalResult;
    try { evalResult = eval("1 + 1"); } catch (e) { evalResult = e.name; }
    let fnResult;
    try { fnResult = new Function("return 2")(); } catch (e) { fnResult = e.name; }
    return { inline: window.__inlineRan === true, evalResult, fnResult };
  `);
  assert.deepEqual(result, { inline: false, evalResult: "EvalError", fnResult: "EvalError" });
});

test("a navigation to another origin does not happen", async () => {
  const server = createServer((_req, res) => res.end("<p>elsewhere</p>"));
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const { port } = server.address();
  try {
    const before = await app.driver.getCurrentUrl();
    await app.driver.executeScript(`window.location.href = arguments[0];`, `http://127.0.0.1:${port}/`);
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await app.driver.getCurrentUrl(), before);
    assert.ok(before.startsWith("ostrel://app/"));
    assert.deepEqual(await pageCall(app.driver, "ping"), { ok: true, value: "pong" });
  } finally {
    server.close();
  }
});

test("the data folder and the log lie beside the executable", async () => {
  await pageCall(app.driver, "log_frontend", { level: "warn", message: "e2e marker line" });
  const log = join(app.dir, "ostrel-files", "logs", "Ostrel.log");
  assert.ok(existsSync(join(app.dir, "ostrel-files")));
  const text = await waitFor(() => {
    const t = existsSync(log) ? readFileSync(log, "utf8") : "";
    return t.includes("e2e marker line") && t;
  });
  assert.match(text, /\[ostrel_lib\]\[INFO\] Ostrel 0\.4\.0 starting/);
  assert.match(text, /\[frontend\]\[WARN\] e2e marker line/);
  const url = await pageCall(app.driver, "get_database_url");
  assert.equal(url.value, `sqlite:${join(app.dir, "ostrel-files", "ostrel.db")}`);
});

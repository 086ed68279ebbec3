// The window frame in the real window: shown by the page, the title bar's buttons, quitting,
// the system's close request, geometry across runs, and screenshots of the empty layout.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { pageCall, startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "artifacts");

// One data folder for every run of this file, so a later run sees what an earlier one stored.
// The driver starts a small wrapper that runs the program from there and records its exit code.
const home = mkdtempSync(join(tmpdir(), "ostrel-frame-"));
const exe = join(home, "ostrel");
const exitFile = join(home, "exit-code");
const wrapper = join(home, "launch.sh");
const pidFile = join(home, "pid");

before(() => {
  copyFileSync(process.env.OSTREL_E2E_EXE, exe);
  chmodSync(exe, 0o755);
  writeFileSync(
    wrapper,
    `#!/bin/sh
rm -f '${exitFile}'
'${exe}' "$@" &
pid=$!
echo $pid > '${pidFile}'
trap 'kill $pid 2>/dev/null' TERM INT
wait $pid; code=$?
while kill -0 $pid 2>/dev/null; do wait $pid; code=$?; done
echo $code > '${exitFile}'
`,
  );
  chmodSync(wrapper, 0o755);
  mkdirSync(artifacts, { recursive: true });
});

after(() => rmSync(home, { recursive: true, force: true }));

// A run of the program with a window manager, so minimize, maximize and close requests are real.
async function run(fn) {
  const app = await startApp(wrapper);
  const wm = spawn("openbox", ["--sm-disable"], {
    stdio: "ignore",
    env: { ...process.env, DISPLAY: app.display },
  });
  try {
    await waitFor(
      async () =>
        (await pageCall(app.driver, "plugin:window|is_visible")).value,
      15000,
      "the window to be shown",
    );
    return await fn(app);
  } finally {
    await app.stop();
    await endProgram();
    wm.kill("SIGTERM");
  }
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// The driver may end the wrapper without the program it started; a program left running would
// take the next run's start as a second instance.
async function endProgram() {
  const pid = existsSync(pidFile) ? Number(readFileSync(pidFile, "utf8")) : 0;
  if (!pid || !alive(pid)) return;
  process.kill(pid, "SIGTERM");
  for (let i = 0; i < 50 && alive(pid); i++)
    await new Promise((r) => setTimeout(r, 100));
  if (alive(pid)) process.kill(pid, "SIGKILL");
}

const call = async (app, cmd, args) => {
  const reply = await pageCall(app.driver, cmd, args);
  if (!reply.ok) throw new Error(`${cmd}: ${reply.error}`);
  return reply.value;
};
const supported = async (app, cmd, args) =>
  (await pageCall(app.driver, cmd, args)).ok;
const exitCode = () =>
  existsSync(exitFile) ? readFileSync(exitFile, "utf8").trim() : null;
const xdotool = (app, ...args) =>
  spawnSync("xdotool", args, {
    env: { ...process.env, DISPLAY: app.display },
    encoding: "utf8",
  });

async function screenshot(app, name) {
  writeFileSync(
    join(artifacts, name),
    await app.driver.takeScreenshot(),
    "base64",
  );
}

test("the page shows the window with its title bar and the empty layout", async () => {
  await run(async (app) => {
    const title = await app.driver.findElement(By.css(".titlebar-name"));
    assert.equal(await title.getText(), "Ostrel");
    assert.equal(
      await app.driver
        .findElements(By.css(".main-grid > *"))
        .then((e) => e.length),
      4,
    );
    const font = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      document.fonts.ready.then(() => done(document.fonts.check('13px "Inter Variable"')));`);
    assert.equal(font, true);
    for (const theme of ["dark", "light", "black"]) {
      await app.driver.executeScript(
        `document.documentElement.classList.remove("dark", "black");
         if (arguments[0] !== "light") document.documentElement.classList.add(arguments[0]);`,
        theme,
      );
      await new Promise((r) => setTimeout(r, 300));
      await screenshot(app, `main-layout-${theme}.png`);
    }
  });
});

test("the title bar minimizes, maximizes and hides the window", async () => {
  await run(async (app) => {
    const button = (label) =>
      app.driver.findElement(By.css(`.titlebar-button[aria-label="${label}"]`));
    await button("Maximize").click();
    await waitFor(
      () => call(app, "plugin:window|is_maximized"),
      5000,
      "maximized",
    );
    await button("Maximize").click();
    await waitFor(
      async () => !(await call(app, "plugin:window|is_maximized")),
      5000,
      "restored",
    );
    await button("Minimize").click();
    await waitFor(
      () => call(app, "plugin:window|is_minimized"),
      5000,
      "minimized",
    );
    await call(app, "plugin:window|unminimize");
    await call(app, "plugin:window|show");
    // A click through the page: the driver's own click waits for a frame the hidden window
    // never draws.
    await app.driver.executeScript(
      "arguments[0].click()",
      await button("Close"),
    );
    await waitFor(
      async () => !(await call(app, "plugin:window|is_visible")),
      5000,
      "hidden",
    );
    // Hidden, not closed: the program still answers.
    assert.deepEqual(await pageCall(app.driver, "ping"), {
      ok: true,
      value: "pong",
    });
    assert.equal(exitCode(), null);
  });
});

test("Ctrl+Q quits with exit code 0", async () => {
  await run(async (app) => {
    const body = await app.driver.findElement(By.css("body"));
    // The program may end before the driver has answered the key press.
    await body.sendKeys(Key.chord(Key.CONTROL, "q")).catch(() => {});
    assert.equal(await waitFor(exitCode, 10000, "the program to end"), "0");
  });
});

test("the system's close request hides with close to tray on", async (t) => {
  await run(async (app) => {
    const event = { event: "window:close-requested", target: "main" };
    if (!(await supported(app, "plugin:event|listen", event))) {
      t.skip("the shell does not hand close requests to the page yet");
      return;
    }
    const id = xdotool(app, "search", "--name", "^Ostrel$")
      .stdout.trim()
      .split("\n")[0];
    xdotool(app, "key", "--window", id, "alt+F4");
    await waitFor(
      async () => !(await call(app, "plugin:window|is_visible")),
      5000,
      "hidden",
    );
    assert.equal(exitCode(), null);
  });
});

test("the window comes back at the size and place of the previous run", async (t) => {
  const wanted = { x: 120, y: 90, width: 1100, height: 700 };
  let ran = false;
  await run(async (app) => {
    if (!(await supported(app, "plugin:window|available_monitors"))) return;
    ran = true;
    await call(app, "plugin:window|set_size", {
      width: wanted.width,
      height: wanted.height,
    });
    await call(app, "plugin:window|set_position", { x: wanted.x, y: wanted.y });
    // Past the 500 ms debounce of the geometry writes.
    await new Promise((r) => setTimeout(r, 1500));
  });
  if (!ran) {
    t.skip("the shell has no monitor list yet");
    return;
  }
  await run(async (app) => {
    const size = await call(app, "plugin:window|outer_size");
    const position = await call(app, "plugin:window|outer_position");
    assert.deepEqual({ ...position, ...size }, wanted);
  });
});

test("with close to tray off the system's close request quits with code 0", async (t) => {
  let ran = false;
  await run(async (app) => {
    const event = { event: "window:close-requested", target: "main" };
    if (!(await supported(app, "plugin:event|listen", event))) return;
    ran = true;
    const db = await call(app, "get_database_url");
    await call(app, "plugin:sql|load", { db });
    await call(app, "plugin:sql|execute", {
      db,
      query:
        "INSERT INTO settings (key, value, updated_at) VALUES ($1, $2, unixepoch()) " +
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value, updated_at = unixepoch()",
      values: ["close_to_tray", "0"],
    });
  });
  if (!ran) {
    t.skip("the shell does not hand close requests to the page yet");
    return;
  }
  await run(async (app) => {
    const id = xdotool(app, "search", "--name", "^Ostrel$")
      .stdout.trim()
      .split("\n")[0];
    xdotool(app, "key", "--window", id, "alt+F4");
    assert.equal(await waitFor(exitCode, 10000, "the program to end"), "0");
  });
});

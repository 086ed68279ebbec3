// Shell services of the real executable against a stand-in desktop on the session bus:
// permissions, notifications, the launcher badge, dialogs, window operations under a window
// manager, single instance and the tray.
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { clickMenuItem, gdbusCall, startFakeDesktop } from "../desktop.mjs";
import { appEnv, pageCall, startApp, startXvfb, waitFor } from "../harness.mjs";

const exeUnderTest = process.env.OSTREL_E2E_EXE;
const scratch = mkdtempSync(join(tmpdir(), "ostrel-shell-e2e-"));
let desktop;

before(async () => {
  desktop = await startFakeDesktop(join(scratch, "desktop.jsonl"));
});

after(() => {
  desktop?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

const recordsOf = (call) => desktop.records().filter((r) => r.call === call);

describe("in the page", () => {
  let app;
  let wm;
  const answers = join(scratch, "dialog-answers.json");

  before(async () => {
    writeFileSync(
      answers,
      JSON.stringify({ open: ["/tmp/a b.eml", "/tmp/c.eml"], save: null }),
    );
    app = await startApp(exeUnderTest, {
      env: { OSTREL_TEST_DIALOG_ANSWERS: answers },
    });
    wm = spawn("openbox", [], {
      stdio: "ignore",
      env: { ...process.env, DISPLAY: app.display },
    });
    await waitFor(
      async () =>
        (await pageCall(app.driver, "plugin:window|is_visible")).value === true,
      10000,
      "the window to be shown",
    );
  });

  after(async () => {
    wm?.kill("SIGTERM");
    await app?.stop();
  });

  test("refused operations reject in the page and run nothing", async () => {
    assert.deepEqual(await pageCall(app.driver, "plugin:os|hostname"), {
      ok: false,
      error:
        "os.hostname not allowed. Permissions associated with this command: os:allow-hostname",
    });
    const onTop = await pageCall(
      app.driver,
      "plugin:window|set_always_on_top",
      { value: true },
    );
    assert.equal(onTop.ok, false);
    assert.match(onTop.error, /^window\.set_always_on_top not allowed/);
    assert.deepEqual(
      await pageCall(app.driver, "plugin:opener|open_url", {
        url: "file:///etc/passwd",
      }),
      {
        ok: false,
        error: "Not allowed to open url file:///etc/passwd",
      },
    );
    assert.deepEqual(
      await pageCall(app.driver, "plugin:fs|read_text_file", {
        path: "/etc/hostname",
      }),
      {
        ok: false,
        error: "forbidden path: /etc/hostname",
      },
    );
    assert.deepEqual(await pageCall(app.driver, "plugin:os|platform"), {
      ok: true,
      value: "linux",
    });
  });

  test("a notification reaches the server as plain text under the application's identity", async () => {
    const body = "Ann <ann@example.org> — Q&A <b>bold</b>";
    assert.deepEqual(
      await pageCall(app.driver, "plugin:notification|is_permission_granted"),
      {
        ok: true,
        value: true,
      },
    );
    assert.deepEqual(
      await pageCall(app.driver, "plugin:notification|notify", {
        title: "New message",
        body,
      }),
      { ok: true, value: null },
    );
    const [n] = await waitFor(
      () => recordsOf("Notify").length && recordsOf("Notify"),
      10000,
      "Notify",
    );
    assert.equal(n.desktopEntry, "com.brindlecot.app");
    assert.equal(n.summary, "New message");
    // The stand-in server reads markup, so the text arrives escaped and shows as written.
    assert.equal(
      n.body,
      "Ann &lt;ann@example.org&gt; — Q&amp;A &lt;b&gt;bold&lt;/b&gt;",
    );
  });

  test("the unread badge sets the launcher count, calls applied in the order made", async () => {
    const counts = [5, 0, 4000000];
    // The page's own badge publisher may have set a count at start; look only at ours.
    const before = recordsOf("LauncherEntry.Update").length;
    await app.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const h = window.webkit.messageHandlers.ostrel;
       Promise.all(arguments[0].map((count) =>
         h.postMessage({ cmd: "window_set_unread_badge", args: { count } }))).then(done);`,
      counts,
    );
    const updates = await waitFor(
      () =>
        recordsOf("LauncherEntry.Update").length >= before + 3 &&
        recordsOf("LauncherEntry.Update").slice(before),
      10000,
      "three launcher updates",
    );
    assert.deepEqual(
      updates.map((u) => [u.appUri, u.count, u.countVisible]),
      counts.map((c) => ["application://com.brindlecot.app.desktop", c, c > 0]),
    );
    const log = readFileSync(
      join(app.dir, "ostrel-files", "logs", "Ostrel.log"),
      "utf8",
    );
    assert.match(
      log,
      /\[ostrel_lib::commands\]\[INFO\] window_set_unread_badge\(count=5\) invoked/,
    );
    assert.match(log, /\[ostrel_lib::commands\]\[INFO\]   badge set ok/);
  });

  test("file dialogs answer paths, or null when cancelled", async () => {
    const open = await pageCall(app.driver, "plugin:dialog|open", {
      title: "Import messages",
      multiple: true,
      filters: [{ name: "Mail", extensions: ["eml"] }],
    });
    assert.deepEqual(open, { ok: true, value: ["/tmp/a b.eml", "/tmp/c.eml"] });
    const single = await pageCall(app.driver, "plugin:dialog|open", {
      title: "One",
    });
    assert.deepEqual(single, { ok: true, value: "/tmp/a b.eml" });
    assert.deepEqual(
      await pageCall(app.driver, "plugin:dialog|save", {
        defaultPath: "x.eml",
      }),
      {
        ok: true,
        value: null,
      },
    );
    const log = readFileSync(
      join(app.dir, "ostrel-files", "logs", "Ostrel.log"),
      "utf8",
    );
    assert.match(
      log,
      /dialog open asked: .*"filters":\[\{"extensions":\["eml"\],"name":"Mail"\}\]/,
    );
  });

  test("window size, position and state follow the page's calls", async () => {
    const call = async (op, args) =>
      (await pageCall(app.driver, `plugin:window|${op}`, args)).value;
    await app.driver.executeScript(`
      window.__events = [];
      const prev = window.__ostrelReceive;
      window.__ostrelReceive = (t) => { window.__events.push(JSON.parse(t)); prev && prev(t); };`);
    await call("unmaximize");
    await call("set_size", { width: 1000, height: 700 });
    await waitFor(
      async () => (await call("inner_size")).width === 1000,
      5000,
      "the new size",
    );
    assert.deepEqual(await call("inner_size"), { width: 1000, height: 700 });
    await call("set_position", { x: 40, y: 50 });
    await waitFor(
      async () => (await call("outer_position")).x === 40,
      5000,
      "the new position",
    );
    const events = await app.driver.executeScript("return window.__events");
    assert.ok(
      events.some(
        (e) => e.event === "window:resized" && e.payload.width === 1000,
      ),
    );
    assert.ok(events.some((e) => e.event === "window:moved"));
    const monitors = await call("available_monitors");
    assert.deepEqual(monitors[0].size, { width: 1600, height: 1000 });
    await call("maximize");
    await waitFor(
      async () => (await call("is_maximized")) === true,
      5000,
      "maximized",
    );
    await call("toggle_maximize");
    await waitFor(
      async () => (await call("is_maximized")) === false,
      5000,
      "restored",
    );
    await call("minimize");
    await waitFor(
      async () => (await call("is_minimized")) === true,
      5000,
      "minimized",
    );
    await call("unminimize");
    await call("set_focus");
    await waitFor(
      async () => (await call("is_minimized")) === false,
      5000,
      "restored again",
    );
  });

  test("a close request from the desktop reaches the page, which prevents it", async () => {
    await pageCall(app.driver, "plugin:window|show");
    const listen = await pageCall(app.driver, "plugin:event|listen", {
      event: "window:close-requested",
    });
    assert.equal(listen.ok, true);
    await app.driver.executeScript(`
      window.__closes = 0;
      const prev = window.__ostrelReceive;
      window.__ostrelReceive = (t) => {
        if (JSON.parse(t).event === "window:close-requested") window.__closes += 1;
        prev && prev(t);
      };`);
    const env = { ...process.env, DISPLAY: app.display };
    // The window manager's close binding sends the window a delete request.
    const win = spawnSync(
      "xdotool",
      ["search", "--onlyvisible", "--name", "^Ostrel$"],
      {
        env,
        encoding: "utf8",
      },
    ).stdout.trim();
    assert.ok(win, "the visible window");
    spawnSync("xdotool", ["windowfocus", "--sync", win], {
      env,
      timeout: 10000,
    });
    spawnSync("xdotool", ["key", "alt+F4"], { env, timeout: 10000 });
    await waitFor(
      async () =>
        (await app.driver.executeScript("return window.__closes")) >= 1,
      10000,
      "the close request in the page",
    );
    // Prevented: the program goes on (the page's own close handler may hide the window to the
    // tray, as close to tray asks).
    assert.deepEqual(await pageCall(app.driver, "ping"), { ok: true, value: "pong" });
    await pageCall(app.driver, "plugin:event|unlisten", {
      eventId: listen.value,
    });
  });

  test("reveal asks the file manager; launch at login writes and removes its entry", async () => {
    const file = join(app.dir, "ostrel-files", "logs", "Ostrel.log");
    assert.deepEqual(
      await pageCall(app.driver, "plugin:opener|reveal_item_in_dir", {
        path: file,
      }),
      {
        ok: true,
        value: null,
      },
    );
    const [shown] = await waitFor(
      () => recordsOf("ShowItems").length && recordsOf("ShowItems"),
    );
    assert.deepEqual(shown.uris, [`file://${file}`]);

    const entry = join(
      app.dir,
      "xdg-config",
      "autostart",
      "com.brindlecot.app.desktop",
    );
    const is = async () =>
      (await pageCall(app.driver, "plugin:autostart|is_enabled")).value;
    assert.equal(await is(), false);
    assert.deepEqual(await pageCall(app.driver, "plugin:autostart|enable"), {
      ok: true,
      value: null,
    });
    assert.equal(await is(), true);
    assert.match(
      readFileSync(entry, "utf8"),
      new RegExp(`^Exec="${app.exe}"$`, "m"),
    );
    await pageCall(app.driver, "plugin:autostart|disable");
    assert.equal(await is(), false);
  });

  test("the tray: a right click shows nothing, a left click and Show Ostrel show the window", async () => {
    const [reg] = recordsOf("RegisterStatusNotifierItem");
    const visible = async () =>
      (await pageCall(app.driver, "plugin:window|is_visible")).value;
    const item = (method) =>
      gdbusCall(
        reg.service,
        "/StatusNotifierItem",
        `org.kde.StatusNotifierItem.${method}`,
        "5",
        "5",
      );
    await pageCall(app.driver, "plugin:window|hide");
    item("ContextMenu");
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await visible(), false);
    item("Activate");
    await waitFor(visible, 10000, "a left click to show the window");
    await pageCall(app.driver, "plugin:window|hide");
    assert.equal(await visible(), false);
    clickMenuItem(reg.service, "Show Ostrel");
    await waitFor(visible, 10000, "Show Ostrel to show the window");
  });

  test("a second start exits 0 and leaves the running window as it was", async () => {
    await pageCall(app.driver, "plugin:window|hide");
    const second = spawnSync(app.exe, [], {
      env: appEnv(app.dir, { DISPLAY: app.display }),
      timeout: 20000,
      encoding: "utf8",
    });
    assert.equal(second.status, 0, second.stderr);
    assert.deepEqual(await pageCall(app.driver, "ping"), {
      ok: true,
      value: "pong",
    });
    assert.deepEqual(await pageCall(app.driver, "plugin:window|is_visible"), {
      ok: true,
      value: false,
    });
    const log = readFileSync(
      join(app.dir, "ostrel-files", "logs", "Ostrel.log"),
      "utf8",
    );
    assert.equal(log.match(/Ostrel 0\.4\.0 starting/g).length, 1);
    await pageCall(app.driver, "plugin:window|show");
  });
});

describe("the tray", () => {
  test("registers its item with tooltip and menu; Quit ends the program with code 0", async () => {
    const dir = mkdtempSync(join(tmpdir(), "ostrel-tray-e2e-"));
    const exe = join(dir, "ostrel");
    copyFileSync(exeUnderTest, exe);
    chmodSync(exe, 0o755);
    const xvfb = await startXvfb();
    const before = recordsOf("RegisterStatusNotifierItem").length;
    const proc = spawn(exe, [], {
      env: appEnv(dir, { DISPLAY: xvfb.display }),
      stdio: "ignore",
    });
    const exited = new Promise((resolve) =>
      proc.once("exit", (code) => resolve(code)),
    );
    try {
      const reg = await waitFor(
        () => recordsOf("RegisterStatusNotifierItem").slice(before)[0],
        15000,
        "the tray item to register",
      );
      const props = gdbusCall(
        reg.service,
        "/StatusNotifierItem",
        "org.freedesktop.DBus.Properties.GetAll",
        "org.kde.StatusNotifierItem",
      );
      assert.match(props, /'ToolTip': <\('', \[\(32, 32, \[byte/);
      assert.match(props, /'Ostrel', ''\)>/);
      assert.match(props, /'Menu': <objectpath '\/MenuBar'>/);
      clickMenuItem(reg.service, "Quit");
      const code = await Promise.race([
        exited,
        new Promise((r) => setTimeout(() => r("timeout"), 10000)),
      ]);
      assert.equal(code, 0);
      const entry = readFileSync(
        join(dir, "xdg-data", "applications", "com.brindlecot.app.desktop"),
        "utf8",
      );
      assert.match(
        entry,
        new RegExp(
          `^Exec="${exe.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")}"$`,
          "m",
        ),
      );
    } finally {
      proc.kill("SIGKILL");
      xvfb.proc.kill("SIGTERM");
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("Quit ends the program while a file dialog is open", async () => {
    const before = recordsOf("RegisterStatusNotifierItem").length;
    const app = await startApp(exeUnderTest);
    try {
      const reg = await waitFor(
        () => recordsOf("RegisterStatusNotifierItem").slice(before)[0],
        15000,
        "the tray item to register",
      );
      // The real dialog: the page's call stays open while it shows.
      await app.driver.executeScript(
        `window.webkit.messageHandlers.ostrel.postMessage({ cmd: "plugin:dialog|open", args: { title: "Pick one" } });`,
      );
      const env = { ...process.env, DISPLAY: app.display };
      await waitFor(
        () =>
          spawnSync(
            "xdotool",
            ["search", "--onlyvisible", "--name", "^Pick one$"],
            { env },
          ).status === 0,
        10000,
        "the dialog to show",
      );
      clickMenuItem(reg.service, "Quit");
      const gone = () => {
        try {
          gdbusCall(
            reg.service,
            "/StatusNotifierItem",
            "org.freedesktop.DBus.Peer.Ping",
          );
          return false;
        } catch {
          return true;
        }
      };
      await waitFor(gone, 10000, "the program to end");
    } finally {
      await app.stop();
    }
  });
});

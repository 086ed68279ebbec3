// Starts what the end-to-end tests need and stops it again: Xvfb, WebKitWebDriver and a copy of
// the automation build in a fresh temporary folder (so its "ostrel-files" is new).
import { spawn } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdtempSync,
  readdirSync,
  readlinkSync,
  rmSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Builder } from "selenium-webdriver";

const BROWSER_NAME = "Ostrel";

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export function startXvfb() {
  return new Promise((resolve, reject) => {
    const proc = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    });
    let out = "";
    proc.stdio[3].on("data", (chunk) => {
      out += chunk.toString();
      if (out.includes("\n")) resolve({ proc, display: `:${out.trim()}` });
    });
    proc.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

async function waitForPort(port, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not listen on ${port}`);
}

// The program writes desktop entries under the user's XDG folders: keep them in the test's folder.
export function appEnv(dir, extra = {}) {
  return {
    ...process.env,
    XDG_DATA_HOME: join(dir, "xdg-data"),
    XDG_CONFIG_HOME: join(dir, "xdg-config"),
    ...extra,
  };
}

// With `dir`, the program runs from that folder (copied there once), which stop() leaves in
// place, so a later start there is a restart with the same data folder.
export async function startApp(builtExe, { env = {}, dir: given } = {}) {
  const dir = given ?? mkdtempSync(join(tmpdir(), "ostrel-e2e-"));
  const exe = join(dir, "ostrel");
  if (!existsSync(exe)) {
    copyFileSync(builtExe, exe);
    chmodSync(exe, 0o755);
  }
  const xvfb = await startXvfb();
  const port = await freePort();
  const driverProc = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "inherit", "inherit"],
    env: appEnv(dir, { ...env, DISPLAY: xvfb.display }),
  });
  await waitForPort(port);
  const options = { binary: exe, args: ["--automation"] };
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .forBrowser(BROWSER_NAME)
    .withCapabilities({ browserName: BROWSER_NAME, "webkitgtk:browserOptions": options })
    .build();
  await driver.manage().setTimeouts({ script: 20000 });
  const stop = async () => {
    try {
      await driver.quit();
    } catch {
      // the program may already have ended
    }
    driverProc.kill("SIGTERM");
    await endProgramsOf(exe);
    xvfb.proc.kill("SIGTERM");
    if (!given) rmSync(dir, { recursive: true, force: true });
  };
  return { dir, exe, driver, stop, display: xvfb.display };
}

// The driver may end without the program it started; a program left running would take the next
// start as a second instance. Ends every process running this test's own copy of the executable.
export async function endProgramsOf(exe) {
  const running = () =>
    readdirSync("/proc")
      .filter((d) => /^\d+$/.test(d))
      .filter((d) => {
        try {
          return readlinkSync(`/proc/${d}/exe`) === exe;
        } catch {
          return false;
        }
      })
      .map(Number);
  for (const pid of running()) process.kill(pid, "SIGTERM");
  for (let i = 0; i < 50 && running().length; i++) await new Promise((r) => setTimeout(r, 100));
  for (const pid of running()) process.kill(pid, "SIGKILL");
}

// Calls the bridge from inside the page and answers its raw reply ({ok, value} or {ok, error}).
export async function pageCall(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.ostrel.postMessage({ cmd: arguments[0], args: arguments[1] })
       .then(done, (e) => done({ ok: false, error: "bridge: " + String(e) }));`,
    cmd,
    args,
  );
}

export async function waitFor(fn, ms = 10000, what = "condition") {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    try {
      last = await fn();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error(`timed out waiting for ${what}: ${last}`);
}

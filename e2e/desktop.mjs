// The stand-in desktop of the shell tests (fake_desktop.py) and small D-Bus helpers over gdbus.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

export async function startFakeDesktop(recordFile) {
  const proc = spawn(
    "/usr/bin/python3",
    [join(here, "fake_desktop.py"), recordFile],
    {
      stdio: ["ignore", "pipe", "inherit"],
    },
  );
  await new Promise((resolve, reject) => {
    proc.stdout.on("data", (d) => d.toString().includes("ready") && resolve());
    proc.once("exit", (code) =>
      reject(new Error(`fake desktop exited with ${code}`)),
    );
  });
  return {
    records: () =>
      existsSync(recordFile)
        ? readFileSync(recordFile, "utf8")
            .split("\n")
            .filter(Boolean)
            .map((l) => JSON.parse(l))
        : [],
    stop: () => proc.kill("SIGTERM"),
  };
}

export function gdbusCall(dest, path, method, ...args) {
  return execFileSync(
    "gdbus",
    [
      "call",
      "--session",
      "--dest",
      dest,
      "--object-path",
      path,
      "--method",
      method,
      "--",
      ...args,
    ],
    { encoding: "utf8", timeout: 10000 },
  );
}

// The id of the tray menu item with that label, read from the dbusmenu layout.
export function menuItemId(dest, label) {
  const layout = gdbusCall(
    dest,
    "/MenuBar",
    "com.canonical.dbusmenu.GetLayout",
    "0",
    "-1",
    "[]",
  );
  const m = layout.match(
    new RegExp(`\\((\\d+), \\{[^}]*'label': <'${label}'>`),
  );
  if (!m) throw new Error(`no menu item ${label} in ${layout}`);
  return m[1];
}

export function clickMenuItem(dest, label) {
  const id = menuItemId(dest, label);
  gdbusCall(
    dest,
    "/MenuBar",
    "com.canonical.dbusmenu.Event",
    id,
    "clicked",
    "<0>",
    "0",
  );
}

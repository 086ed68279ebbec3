// Runs every end-to-end test file under a private D-Bus session with a Secret Service.
// A file name (or part of one) after the executable runs only the matching files.
//   node run.mjs PATH-TO-AUTOMATION-BUILD
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const exe = resolve(process.argv[2] ?? join(here, "../build-automation/ostrel"));
const files = readdirSync(join(here, "tests"))
  .filter((f) => f.endsWith(".test.mjs"))
  .filter((f) => process.argv.length <= 3 || process.argv.slice(3).some((part) => f.includes(part)))
  .map((f) => join(here, "tests", f));

const result = spawnSync(
  "dbus-run-session",
  ["--", join(here, "session.sh"), process.execPath, "--test", "--test-concurrency=1", ...files],
  { stdio: "inherit", env: { ...process.env, OSTREL_E2E_EXE: exe } },
);
process.exit(result.status ?? 1);

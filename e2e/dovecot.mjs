// A throw-away Dovecot for a test file (see dovecot_peer.py), or null where it cannot run
// (not root, Dovecot missing).
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const runScript = join(here, "..", "tests", "integration", "dovecot", "dovecot_run.sh");

export async function startDovecot() {
  const proc = spawn(runScript, ["python3", join(here, "dovecot_peer.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = createInterface({ input: proc.stdout });
  const waiting = [];
  lines.on("line", (l) => waiting.shift()?.(l));
  const nextLine = () =>
    new Promise((resolve) => {
      waiting.push(resolve);
      proc.once("exit", () => resolve(null));
    });
  const first = await nextLine();
  if (first === null) return null;
  const env = JSON.parse(first);
  return {
    env,
    config: {
      host: "localhost",
      port: Number(env.OSTREL_IMAP_SSL_PORT),
      username: env.OSTREL_IMAP_USER,
      password: env.OSTREL_IMAP_PASSWORD,
    },
    // Stores a message in the folder over another connection.
    async append(folder) {
      proc.stdin.write(`append ${folder}\n`);
      const answer = await nextLine();
      if (answer !== "ok") throw new Error(`append failed: ${answer}`);
    },
    async stop() {
      proc.stdin.end();
      await new Promise((r) => (proc.exitCode !== null ? r() : proc.once("exit", r)));
    },
  };
}

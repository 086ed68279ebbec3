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
    // One command of dovecot_peer.py; answers its line (or throws on "error: …").
    async command(...words) {
      const quote = (w) => `'${String(w).replace(/'/g, "'\\''")}'`;
      proc.stdin.write(`${words.map(quote).join(" ")}\n`);
      const answer = await nextLine();
      if (answer === null || answer.startsWith("error")) {
        throw new Error(`${words[0]} failed: ${answer}`);
      }
      return answer;
    },
    // Stores a small message in the folder over another connection.
    async append(folder) {
      await this.command("append", folder);
    },
    // Stores a message file (e.g. a fixture .eml) with the given flags ("\\Seen", …).
    async appendFile(folder, path, flags = []) {
      await this.command("appendfile", folder, path, ...flags);
    },
    async folders() {
      return JSON.parse(await this.command("folders"));
    },
    // [{uid, flags, subject}] of the folder as the server has it now.
    async messages(folder) {
      return JSON.parse(await this.command("messages", folder));
    },
    async stop() {
      proc.stdin.end();
      await new Promise((r) => (proc.exitCode !== null ? r() : proc.once("exit", r)));
    },
  };
}

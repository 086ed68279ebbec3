/// <reference types="node" />
// A fake core for the mail state's tests: the local store on real SQLite (sqliteCore), accounts
// with their passwords in the fake credential store, scripted IMAP answers, and every store back
// at its page-start state.
import { vi } from "vitest";

import { forgetNotificationPermission } from "../notifications";
import { resetAccountsStore } from "../accountsStore";
import { resetMailStore } from "../mailStore";
import { openDatabase } from "../db";
import { settingsStore } from "../settingsStore";
import { useToastStore } from "../toastStore";
import { startFakeCore, type FakeCore } from "./sqliteCore";

export { summary } from "./summaries";

export type Args = Record<string, unknown>;

export interface MailCore extends FakeCore {
  // Answers (or throws, to refuse) an IMAP or shell command.
  on(cmd: string, handler: (args: Args) => unknown): void;
  // The arguments of every call of one command, in order.
  argsOf(cmd: string): Args[];
}

export function resetAllStores(): void {
  resetAccountsStore();
  resetMailStore();
  forgetNotificationPermission();
  settingsStore.setState(settingsStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
}

// Console lines of the code under test stay out of the test output; tests may still read them
// from the spies.
function quietConsole(): void {
  for (const level of ["log", "warn", "info", "error", "debug"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
}

export function startMailCore(): MailCore {
  resetAllStores();
  quietConsole();
  const core = startFakeCore() as MailCore;
  core.on = (cmd, handler) => core.handlers.set(cmd, handler);
  core.argsOf = (cmd) => core.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  for (const cmd of ["imap_idle_start", "imap_idle_stop", "plugin:event|listen"])
    core.on(cmd, () => null);
  return core;
}

// An account whose IMAP password sits in the credential store behind the marker.
export async function addAccount(
  core: MailCore,
  email = "me@x.test",
  over: { displayName?: string; password?: string } = {},
): Promise<number> {
  const db = await openDatabase();
  const r = await db.execute(
    "INSERT INTO accounts (email, display_name, imap_host, imap_port, imap_security, " +
      "imap_password_enc) VALUES ($1, $2, 'imap.x.test', 993, 'ssl', '__keychain__')",
    [email, over.displayName ?? null],
  );
  const id = r.lastInsertId;
  core.secrets.set(`imap.${id}`, over.password ?? "pw");
  return id;
}

export async function addFolderRow(
  accountId: number,
  path: string,
  specialUse: string | null = null,
): Promise<number> {
  const db = await openDatabase();
  const r = await db.execute(
    "INSERT INTO folders (account_id, path, name, special_use) VALUES ($1, $2, $3, $4)",
    [accountId, path, path === "INBOX" ? "Inbox" : path, specialUse],
  );
  return r.lastInsertId;
}

export const listed = (path: string, flags: string[] = [], delimiter: string | null = "/") => ({
  name: path,
  path,
  delimiter,
  flags,
});

// Lets queued promise work and the fake core's answers run.
export const settle = async (rounds = 20) => {
  for (let i = 0; i < rounds; i++) await new Promise((r) => setTimeout(r, 0));
};

/// <reference types="node" />
// The mail state against a real Dovecot through the real core: the IMAP commands go to
// ostrel-invoke (the core's dispatcher without a window), the local store is real SQLite, and the
// core's "imap-update" events reach the page's listeners. Run by tests/integration/mailstate.cmake
// inside dovecot_run.sh; skipped without it.
import { execFileSync, spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { createInterface } from "node:readline";

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import type { ImapConfig, MessageSummary } from "./api";
import { useAccountsStore } from "./accountsStore";
import { moveToFolder, toggleStar } from "./conversationActions";
import { onImapUpdate } from "./coreEvents";
import { saveRule } from "./data";
import { openDatabase } from "./db";
import { receive } from "./ipc";
import { startMailboxLoops } from "./mailboxLoops";
import { fetchFolder, useMailStore } from "./mailStore";
import { addAccount, startMailCore, type MailCore } from "./testing/mailCore";

const env = process.env;
const enabled = Boolean(env.OSTREL_INVOKE && env.OSTREL_IMAP_HOST && env.OSTREL_DOVECOT_CONF);

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

// One ostrel-invoke process: calls go out one a line and are answered in order; events come on
// its standard error as "event NAME JSON".
function startInvoke(exe: string) {
  const proc: ChildProcessWithoutNullStreams = spawn(exe, [], { stdio: "pipe" });
  const waiting: ((reply: Reply) => void)[] = [];
  createInterface({ input: proc.stdout }).on("line", (line) => waiting.shift()?.(JSON.parse(line)));
  createInterface({ input: proc.stderr }).on("line", (line) => {
    const m = /^event (\S+) (.*)$/.exec(line);
    if (m) receive(JSON.stringify({ kind: "event", event: m[1], payload: JSON.parse(m[2]) }));
  });
  const call = (cmd: string, args: Record<string, unknown>) =>
    new Promise<unknown>((resolve, reject) => {
      waiting.push((r) => (r.ok ? resolve(r.value) : reject(r.error)));
      proc.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
    });
  return { call, stop: () => proc.kill() };
}

const IMAP_COMMANDS = [
  "imap_list_folders",
  "imap_folder_status",
  "imap_fetch_messages",
  "imap_fetch_unread",
  "imap_create_folder",
  "imap_set_flags",
  "imap_set_flags_bulk",
  "imap_move_uid",
  "imap_idle_start",
  "imap_idle_stop",
];

function deliver(subject: string, from: string, id: string, time: string, inReplyTo?: string) {
  const reply = inReplyTo ? `In-Reply-To: <${inReplyTo}>\r\n` : "";
  const message =
    `From: ${from}\r\nTo: ${env.OSTREL_IMAP_USER}@localhost\r\nSubject: ${subject}\r\n` +
    `Message-ID: <${id}>\r\n${reply}Date: Tue, 15 Dec 2026 ${time} +0000\r\n\r\nHello.\r\n`;
  execFileSync(
    "doveadm",
    ["-c", env.OSTREL_DOVECOT_CONF!, "save", "-u", env.OSTREL_IMAP_USER!, "-m", "INBOX"],
    { input: message },
  );
}

describe.skipIf(!enabled)("mail state against Dovecot", () => {
  let core: MailCore;
  let invoke: ReturnType<typeof startInvoke>;
  let account: number;
  let stopLoops = () => {};
  const config: ImapConfig = {
    host: env.OSTREL_IMAP_HOST ?? "",
    port: Number(env.OSTREL_IMAP_SSL_PORT),
    username: env.OSTREL_IMAP_USER ?? "",
    password: env.OSTREL_IMAP_PASSWORD ?? "",
    security: "ssl",
  };
  const serverInbox = async () =>
    (await invoke.call("imap_fetch_messages", {
      config,
      folder: "INBOX",
      limit: 50,
      offset: 0,
    })) as MessageSummary[];
  const accounts = () => useAccountsStore.getState();
  const inbox = () => accounts().folders.find((f) => f.path === "INBOX")!;
  const subjects = () => useMailStore.getState().threads.map((t) => t.subject);

  beforeAll(async () => {
    core = startMailCore();
    invoke = startInvoke(env.OSTREL_INVOKE!);
    for (const cmd of IMAP_COMMANDS) core.on(cmd, (args) => invoke.call(cmd, args));
    account = await addAccount(core, `${config.username}@localhost`, { password: config.password });
    await (
      await openDatabase()
    ).execute("UPDATE accounts SET imap_host = $1, imap_port = $2, imap_username = $3", [
      config.host,
      config.port,
      config.username,
    ]);
    deliver("Lunch on Friday", "Ann <ann@friends.test>", "lunch@friends.test", "06:00:00");
    deliver(
      "Re: Lunch on Friday",
      "Cy <cy@friends.test>",
      "re-lunch@friends.test",
      "06:30:00",
      "lunch@friends.test",
    );
  }, 30000);

  afterAll(() => {
    stopLoops();
    invoke?.stop();
    core?.close();
  });

  it("lists the folders with their special uses and the inbox unread count", async () => {
    await accounts().loadAccounts();
    await vi.waitFor(() => expect(inbox().unreadCount).toBe(2), { timeout: 15000 });
    const uses = Object.fromEntries(accounts().folders.map((f) => [f.path, f.specialUse]));
    expect(uses).toMatchObject({
      INBOX: "inbox",
      Sent: "sent",
      Drafts: "drafts",
      Trash: "trash",
      Junk: "spam",
      Archive: "archive",
    });
    expect(inbox().id).toBeGreaterThan(0);
    expect(accounts().activeFolderId).toBe(inbox().id);
  }, 30000);

  it("shows new mail through IDLE and runs the rules on it", async () => {
    await saveRule({
      accountId: null,
      name: "Boss is read",
      enabled: true,
      sortOrder: 0,
      conditionsJson: JSON.stringify([{ field: "from", op: "contains", value: "boss@corp.test" }]),
      actionsJson: JSON.stringify([{ type: "mark_read" }]),
    });
    await fetchFolder(account, "INBOX", inbox().id);
    expect(subjects()).toEqual(["Re: Lunch on Friday"]);
    const updates: unknown[] = [];
    const offProbe = onImapUpdate((u) => updates.push(u));
    stopLoops = startMailboxLoops({
      isVisible: () => true,
      onVisible: () => () => {},
      onOnline: () => () => {},
      onImapUpdate,
      isComposeActive: () => false,
    });
    await vi.waitFor(() => expect(core.argsOf("imap_idle_start")).toHaveLength(1));
    // The watcher needs a moment to enter IDLE; mail delivered before that is found by its
    // first round as well.
    await new Promise((r) => setTimeout(r, 1500));
    deliver("Quarterly numbers", "Boss <boss@corp.test>", "q1@corp.test", "07:00:00");
    await vi.waitFor(() => expect(subjects()).toContain("Quarterly numbers"), { timeout: 20000 });
    expect(updates[0]).toEqual({ accountId: account, folder: "INBOX" });
    offProbe();
    await vi.waitFor(
      async () => {
        const boss = (await serverInbox()).find((s) => s.subject === "Quarterly numbers")!;
        expect(boss.flags).toContain("Seen");
      },
      { timeout: 15000 },
    );
  }, 60000);

  it("stars and moves a conversation on the server", async () => {
    await accounts().createFolder(account, "Receipts");
    expect(accounts().folders.some((f) => f.path === "Receipts")).toBe(true);
    const lunch = useMailStore.getState().threads.find((t) => t.subject === "Re: Lunch on Friday")!;
    expect(lunch.memberUids).toHaveLength(2);

    await toggleStar(lunch.id);
    const starred = (await serverInbox()).find((s) => s.uid === lunch.id)!;
    expect(starred.flags).toContain("Flagged");

    await moveToFolder(lunch.id, "Receipts");
    expect(subjects()).not.toContain("Re: Lunch on Friday");
    const left = (await serverInbox()).map((s) => s.subject);
    expect(left).toEqual(["Quarterly numbers"]);
    const moved = (await invoke.call("imap_folder_status", { config, folder: "Receipts" })) as {
      total: number;
    };
    expect(moved.total).toBe(2);
  }, 60000);
});

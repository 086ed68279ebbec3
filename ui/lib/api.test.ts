import { afterEach, describe, expect, it, vi } from "vitest";

import { api } from "./api";
import { joinClassNames } from "./classNames";
import { receive, setTransport } from "./ipc";
import { formatLogValue, logger } from "./logger";

type Sent = { cmd: string; args: Record<string, unknown> };

function fakeCore(answer: (s: Sent) => unknown = () => null) {
  const sent: Sent[] = [];
  setTransport(async (cmd, args) => {
    const s = { cmd, args: JSON.parse(JSON.stringify(args)) as Record<string, unknown> };
    sent.push(s);
    const value = answer(s);
    return typeof value === "object" && value !== null && "error" in value
      ? { ok: false, error: String((value as { error: string }).error) }
      : { ok: true, value };
  });
  return sent;
}

const config = { host: "h", port: 993, username: "u", password: "p" };

afterEach(() => setTransport(null));

describe("api", () => {
  it("fills the documented defaults", async () => {
    const sent = fakeCore();
    await api.imapFetchMessages(config, "INBOX", 50);
    await api.imapFetchUnread(config, "INBOX");
    await api.smtpSend(config, { to: [], cc: [], bcc: [], subject: "", attachments: [] });
    await api.resendSend("key", { to: [], cc: [], bcc: [], subject: "", attachments: [] });
    expect(sent.map((s) => s.cmd)).toEqual([
      "imap_fetch_messages",
      "imap_fetch_unread",
      "smtp_send",
      "resend_send",
    ]);
    expect(sent[0].args.offset).toBe(0);
    expect(sent[1].args.limit).toBe(500);
    expect(sent[2].args.saveToSent).toBeNull();
    expect(sent[3].args.saveToSent).toBeNull();
  });

  it("rejects with the core's error text unchanged", async () => {
    fakeCore(() => ({ error: "imap: login: no response: denied" }));
    await expect(api.imapTestConnection(config)).rejects.toBe("imap: login: no response: denied");
  });

  it("hands channel messages to the callback in the order sent", async () => {
    const seen: number[] = [];
    let channelRef = "";
    fakeCore((s) => {
      channelRef = String(s.args.progress);
      return "/staged";
    });
    const done = api.updaterStage("1.0.0", "https://x/e", "https://x/s", (p) =>
      seen.push(p.received),
    );
    await Promise.resolve();
    const id = Number(channelRef.replace("__CHANNEL__:", ""));
    const msg = (index: number) =>
      JSON.stringify({
        kind: "channel",
        id,
        index,
        message: { phase: "downloading", received: index },
      });
    receive(msg(1));
    receive(msg(0));
    receive(msg(2));
    expect(await done).toBe("/staged");
    expect(channelRef).toMatch(/^__CHANNEL__:\d+$/);
    expect(seen).toEqual([0, 1, 2]);
  });

  it("creates a channel even without a callback", async () => {
    const sent = fakeCore(() => "/staged");
    await api.updaterStage("1.0.0", "a", "b");
    expect(String(sent[0].args.progress)).toMatch(/^__CHANNEL__:\d+$/);
  });
});

describe("logger", () => {
  it("joins an error with its stack and a record's JSON text", async () => {
    const sent = fakeCore();
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    const err = new TypeError("boom");
    logger.error(err, { a: 1 });
    await Promise.resolve();
    expect(sent[0]).toEqual({
      cmd: "log_frontend",
      args: { level: "error", message: `TypeError: boom\n${err.stack} {"a":1}` },
    });
    expect(spy).toHaveBeenCalledWith("[fe]", err, { a: 1 });
    spy.mockRestore();
  });

  it("never writes secrets and survives values without a JSON form", () => {
    expect(
      formatLogValue({ host: "h", password: "hunter2", apiKey: "re_1", nested: { token: "t" } }),
    ).toBe(
      '{"host":"h","password":"[redacted]","apiKey":"[redacted]","nested":{"token":"[redacted]"}}',
    );
    const loop: Record<string, unknown> = {};
    loop.self = loop;
    expect(formatLogValue(loop)).toBe("[object Object]");
    expect(formatLogValue(undefined)).toBe("");
    expect(formatLogValue("text")).toBe("text");
  });

  it("ignores a failing log command", async () => {
    fakeCore(() => ({ error: "nope" }));
    const spy = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(() => logger.warn("x")).not.toThrow();
    spy.mockRestore();
  });
});

describe("joinClassNames", () => {
  it("keeps truthy values in order", () => {
    expect(joinClassNames("", null, "a")).toBe("a");
    expect(joinClassNames("a", false, undefined, 0, "b")).toBe("a b");
    expect(joinClassNames(null, false)).toBe("");
  });
});

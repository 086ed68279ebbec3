import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { openDatabase } from "../db";
import { startFakeCore, type FakeCore } from "../testing/sqliteCore";
import {
  buildAccountsExport,
  deleteAccount,
  getAccount,
  insertAccount,
  listAccounts,
  loadAccountSecrets,
  saveAccountOrder,
  updateAccount,
  updateAccountSignature,
} from "./accounts";
import { insertDraft } from "./drafts";
import type { AccountInput } from "./records";

let core: FakeCore;
beforeEach(() => {
  core = startFakeCore();
});
afterEach(() => core.close());

const smtpAccount = (email: string): AccountInput => ({
  email,
  displayName: "",
  color: "#5B8DEF",
  imap: { host: "imap.x.test", port: 993, security: "ssl", username: "", password: "imap-pw" },
  sendingMode: "smtp",
  smtp: { host: "smtp.x.test", port: 587, security: "starttls", username: "u", password: "" },
  signatureHtml: "  <p>Bye</p>  ",
});

const resendAccount = (email: string): AccountInput => ({
  email,
  imap: { host: "imap.x.test", port: 993, security: "ssl", password: "pw2" },
  sendingMode: "resend",
  resend: { apiKey: "re_key", fromAddress: "me@x.test" },
});

async function secretColumns(id: number) {
  const db = await openDatabase();
  return db.select(
    "SELECT imap_password_enc, smtp_password_enc, resend_api_key_enc FROM accounts WHERE id = $1",
    [id],
  );
}

describe("account rows and their secrets", () => {
  it("inserts with markers, stores the secrets and reads them back", async () => {
    const id = await insertAccount(smtpAccount("a@x.test"));
    expect(id).toBe(1);
    expect(await secretColumns(id)).toEqual([
      {
        imap_password_enc: "__keychain__",
        smtp_password_enc: "__keychain__",
        resend_api_key_enc: null,
      },
    ]);
    expect([...core.secrets]).toEqual([["imap.1", "imap-pw"]]); // empty SMTP password: no entry
    expect(await getAccount(id)).toMatchObject({
      email: "a@x.test",
      display_name: null,
      imap_username: null,
      smtp_username: "u",
      signature_html: "<p>Bye</p>",
    });
    expect(await loadAccountSecrets(id)).toEqual({
      imapPassword: "imap-pw",
      smtpPassword: "",
      resendApiKey: null,
    });
  });

  it("switching to the sending service deletes the SMTP secret", async () => {
    const id = await insertAccount({
      ...smtpAccount("a@x.test"),
      smtp: { ...smtpAccount("").smtp!, password: "smtp-pw" },
    });
    await updateAccount(id, resendAccount("a@x.test"));
    expect(Object.fromEntries(core.secrets)).toEqual({ "imap.1": "pw2", "resend.1": "re_key" });
    expect(await loadAccountSecrets(id)).toEqual({
      imapPassword: "pw2",
      smtpPassword: null,
      resendApiKey: "re_key",
    });
  });

  it("reads a secret kept in an older row as it stands", async () => {
    const db = await openDatabase();
    await db.execute(
      "INSERT INTO accounts (email, imap_host, imap_port, imap_security, imap_password_enc, smtp_password_enc) VALUES ('o@x.test', 'h', 993, 'ssl', 'plain', '')",
    );
    expect(await loadAccountSecrets(1)).toEqual({
      imapPassword: "plain",
      smtpPassword: null,
      resendApiKey: null,
    });
    expect(core.calls.some((c) => c.cmd === "secrets_load")).toBe(false);
  });

  it("fails for a missing account and when the credential store refuses", async () => {
    await expect(loadAccountSecrets(7)).rejects.toThrow("account 7 not found");
    core.handlers.set("secrets_save", () => {
      throw "config: keyring set: locked";
    });
    await expect(insertAccount(smtpAccount("a@x.test"))).rejects.toBe(
      "config: keyring set: locked",
    );
    expect((await listAccounts()).map((a) => a.email)).toEqual(["a@x.test"]);
  });

  it("an update of a missing id changes no row and still writes the secrets", async () => {
    await updateAccount(42, resendAccount("z@x.test"));
    expect(await listAccounts()).toEqual([]);
    expect(Object.fromEntries(core.secrets)).toEqual({ "imap.42": "pw2", "resend.42": "re_key" });
  });

  it("delete removes the row even when every secret deletion fails", async () => {
    const id = await insertAccount(smtpAccount("a@x.test"));
    core.handlers.set("secrets_delete", () => {
      throw "config: keyring delete: locked";
    });
    const before = core.calls.length;
    await deleteAccount(id);
    expect(await getAccount(id)).toBeNull();
    expect(
      core.calls
        .slice(before)
        .filter((c) => c.cmd === "secrets_delete")
        .map((c) => c.args.key),
    ).toEqual(["imap.1", "smtp.1", "resend.1"]);
    await expect(loadAccountSecrets(id)).rejects.toThrow("account 1 not found");
  });

  it("signature updates trim and store NULL for an empty text", async () => {
    const id = await insertAccount(resendAccount("a@x.test"));
    await updateAccountSignature(id, "  <b>x</b> ");
    expect((await getAccount(id))!.signature_html).toBe("<b>x</b>");
    await updateAccountSignature(id, "   ");
    expect((await getAccount(id))!.signature_html).toBeNull();
  });
});

describe("account order", () => {
  it("new accounts come first at order 0, ties by id", async () => {
    for (const e of ["a@x.test", "b@x.test", "c@x.test"]) await insertAccount(resendAccount(e));
    await saveAccountOrder([3, 1, 2]);
    expect((await listAccounts()).map((a) => a.id)).toEqual([3, 1, 2]);
    await insertAccount(resendAccount("d@x.test"));
    expect((await listAccounts()).map((a) => a.id)).toEqual([3, 4, 1, 2]);
  });

  it("an empty list opens nothing", async () => {
    await saveAccountOrder([]);
    expect(core.calls).toEqual([]);
  });

  it("runs in one transaction that another caller's statement cannot enter", async () => {
    for (const e of ["a@x.test", "b@x.test"]) await insertAccount(resendAccount(e));
    const db = await openDatabase();
    await db.execute(
      "CREATE TRIGGER refuse AFTER UPDATE OF sort_order ON accounts WHEN new.id = 2 BEGIN SELECT RAISE(ABORT, 'order refused'); END",
    );
    let concurrent: Promise<number> | null = null;
    core.beforeExecute = (q) => {
      if (q === "BEGIN") concurrent = insertDraft(draftFor(1));
    };
    await expect(saveAccountOrder([2, 1])).rejects.toBe("order refused");
    expect(await concurrent).toBe(1);
    const sql = core.statements();
    const begin = sql.indexOf("BEGIN");
    expect(sql.slice(begin, begin + 4).map((s) => s.split(" ")[0])).toEqual([
      "BEGIN",
      "UPDATE",
      "ROLLBACK",
      "INSERT",
    ]);
    expect(await db.select("SELECT id, sort_order FROM accounts ORDER BY id")).toEqual([
      { id: 1, sort_order: 0 },
      { id: 2, sort_order: 0 },
    ]);
    expect(await db.select("SELECT count(*) AS n FROM drafts")).toEqual([{ n: 1 }]);
  });
});

const draftFor = (accountId: number) => ({
  accountId,
  mode: "new",
  replyUid: null,
  to: "",
  cc: "",
  bcc: "",
  subject: "s",
  htmlBody: "",
  textBody: "",
});

describe("backup export", () => {
  it("builds entries in list order with secrets, for the chosen ids only", async () => {
    await insertAccount(smtpAccount("a@x.test"));
    await insertAccount(resendAccount("b@x.test"));
    await insertAccount(resendAccount("c@x.test"));
    await saveAccountOrder([3, 2, 1]);
    const backup = await buildAccountsExport([1, 2]);
    expect(backup.version).toBe(1);
    expect(JSON.stringify(backup.accounts)).toBe(
      JSON.stringify([
        {
          email: "b@x.test",
          displayName: "",
          color: "",
          imap: {
            host: "imap.x.test",
            port: 993,
            security: "ssl",
            username: "b@x.test",
            password: "pw2",
          },
          sendingMode: "resend",
          resend: { apiKey: "re_key", fromAddress: "me@x.test" },
        },
        {
          email: "a@x.test",
          displayName: "",
          color: "#5B8DEF",
          imap: {
            host: "imap.x.test",
            port: 993,
            security: "ssl",
            username: "a@x.test",
            password: "imap-pw",
          },
          sendingMode: "smtp",
          smtp: {
            host: "smtp.x.test",
            port: 587,
            security: "starttls",
            username: "u",
            password: "",
          },
          signatureHtml: "<p>Bye</p>",
        },
      ]),
    );
  });
});

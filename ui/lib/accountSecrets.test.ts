import { afterEach, beforeEach, describe, expect, it } from "vitest";

import {
  KEYCHAIN_MARKER,
  accountSecretsFromRow,
  deleteAccountSecrets,
  replaceAccountSecrets,
  resolveSecret,
  secretColumnValue,
  secretColumnsFor,
  storeNewAccountSecrets,
  storeSecret,
  type SecretColumn,
  type SecretColumns,
} from "./accountSecrets";
import { setTransport } from "./ipc";

// A fake core holding the credential store in a map, with commands that can be made to fail.
interface FakeCore {
  entries: Map<string, string>;
  calls: string[];
  failing: Set<string>;
}
let core: FakeCore;

beforeEach(() => {
  core = { entries: new Map(), calls: [], failing: new Set() };
  setTransport(async (cmd, args) => {
    const key = args.key as string;
    core.calls.push(`${cmd} ${key}`);
    if (core.failing.has(cmd)) return { ok: false, error: `config: ${cmd} refused` };
    if (cmd === "secrets_save") core.entries.set(key, args.value as string);
    if (cmd === "secrets_delete") core.entries.delete(key);
    const value = cmd === "secrets_load" ? (core.entries.get(key) ?? null) : null;
    return { ok: true, value };
  });
});
afterEach(() => setTransport(null));

const M = KEYCHAIN_MARKER;
const row = (imap: string | null, smtp: string | null, resend: string | null): SecretColumns => ({
  imap_password_enc: imap,
  smtp_password_enc: smtp,
  resend_api_key_enc: resend,
});
const neverMarks = async () => {
  throw new Error("no column should be marked");
};

describe("secretColumnValue and resolveSecret", () => {
  it("writes the marker for every secret, the empty one too", () => {
    expect(secretColumnValue("hunter2")).toBe(M);
    expect(secretColumnValue("")).toBe(M);
  });

  it("reads the store behind the marker and a column's own text otherwise", async () => {
    core.entries.set("imap.1", "from store");
    expect(await resolveSecret("imap.1", M)).toBe("from store");
    expect(await resolveSecret("imap.2", M)).toBe("");
    expect(await resolveSecret("imap.1", "clear text")).toBe("clear text");
    expect(await resolveSecret("imap.1", null)).toBe("");
    core.failing.add("secrets_load");
    expect(await resolveSecret("imap.1", M)).toBe("");
  });
});

describe("storeSecret", () => {
  it("saves a secret and passes a failed save on", async () => {
    await storeSecret("smtp.1", "pw");
    expect(core.entries.get("smtp.1")).toBe("pw");
    core.failing.add("secrets_save");
    await expect(storeSecret("smtp.1", "other")).rejects.toBe("config: secrets_save refused");
  });

  it("deletes the entry for an empty value and ignores a failed delete", async () => {
    core.entries.set("smtp.1", "pw");
    await storeSecret("smtp.1", "");
    expect(core.entries.has("smtp.1")).toBe(false);
    core.failing.add("secrets_delete");
    await expect(storeSecret("smtp.1", "")).resolves.toBeUndefined();
  });
});

describe("the account functions' secret steps", () => {
  const smtpAccount = { imap: { password: "imap pw" }, smtp: { password: "" } };
  const resendAccount = { imap: { password: "imap pw" }, resend: { apiKey: "re_key" } };

  it("marks only the blocks an input has", () => {
    expect(secretColumnsFor(smtpAccount)).toEqual(row(M, M, null));
    expect(secretColumnsFor({ ...resendAccount, smtp: null })).toEqual(row(M, null, M));
  });

  it("stores a new account's secrets in order, an empty one as no entry", async () => {
    await storeNewAccountSecrets(7, smtpAccount);
    expect(core.calls).toEqual(["secrets_save imap.7", "secrets_delete smtp.7"]);
    expect(await accountSecretsFromRow(7, row(M, M, null), neverMarks)).toEqual({
      imapPassword: "imap pw",
      smtpPassword: "",
      resendApiKey: null,
    });
  });

  it("stops at the first failed save", async () => {
    core.failing.add("secrets_save");
    await expect(storeNewAccountSecrets(7, resendAccount)).rejects.toBe(
      "config: secrets_save refused",
    );
    expect(core.calls).toEqual(["secrets_save imap.7"]);
  });

  it("removes the entry of a block an updated account no longer has", async () => {
    core.entries.set("smtp.3", "old smtp");
    await replaceAccountSecrets(3, resendAccount);
    expect([...core.entries]).toEqual([
      ["imap.3", "imap pw"],
      ["resend.3", "re_key"],
    ]);
    core.failing.add("secrets_delete");
    await expect(replaceAccountSecrets(3, smtpAccount)).resolves.toBeUndefined();
  });

  it("deletes all three entries even when every delete fails", async () => {
    core.failing.add("secrets_delete");
    await expect(deleteAccountSecrets(4)).resolves.toBeUndefined();
    expect(core.calls).toEqual([
      "secrets_delete imap.4",
      "secrets_delete smtp.4",
      "secrets_delete resend.4",
    ]);
  });
});

describe("accountSecretsFromRow", () => {
  it("fails for an id without a row", async () => {
    await expect(accountSecretsFromRow(12, undefined, neverMarks)).rejects.toThrow(
      "account 12 not found",
    );
  });

  it("answers null for a NULL or empty optional column", async () => {
    core.entries.set("imap.5", "pw");
    expect(await accountSecretsFromRow(5, row(M, null, ""), neverMarks)).toEqual({
      imapPassword: "pw",
      smtpPassword: null,
      resendApiKey: null,
    });
    expect(core.calls).toEqual(["secrets_load imap.5"]);
  });

  it("uses secrets left in the clear and moves them to the store", async () => {
    const marked: SecretColumn[] = [];
    const mark = async (_id: number, column: SecretColumn) => {
      marked.push(column);
    };
    const secrets = await accountSecretsFromRow(6, row("old imap", M, "old key"), mark);
    expect(secrets).toEqual({
      imapPassword: "old imap",
      smtpPassword: "",
      resendApiKey: "old key",
    });
    expect(core.entries).toEqual(
      new Map([
        ["imap.6", "old imap"],
        ["resend.6", "old key"],
      ]),
    );
    expect(marked).toEqual(["imap_password_enc", "resend_api_key_enc"]);
  });

  it("keeps the clear secret in the row when the store refuses it", async () => {
    core.failing.add("secrets_save");
    const secrets = await accountSecretsFromRow(8, row("old imap", null, null), neverMarks);
    expect(secrets.imapPassword).toBe("old imap");
  });
});

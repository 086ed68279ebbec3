import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { saveAttachment, saveRawMessage } from "./messageSaving";
import { addAccount, startMailCore, type MailCore } from "./testing/mailCore";
import { useToastStore } from "./toastStore";

let core: MailCore;
let account: number;
let chosen: string | null;

beforeEach(async () => {
  core = startMailCore();
  account = await addAccount(core);
  chosen = "/tmp/out.bin";
  core.on("plugin:dialog|save", () => chosen);
  core.on("imap_save_attachment", () => null);
  core.on("imap_save_raw_message", () => null);
});
afterEach(() => core.close());

const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);

describe("saveAttachment", () => {
  it("offers the mail's file name without path or control characters and saves by index", async () => {
    const at = { accountId: account, folderPath: "INBOX", uid: 4 };
    expect(await saveAttachment(at, { index: 2, filename: "../../.bashrc\u0007" })).toBe(true);
    expect(core.argsOf("plugin:dialog|save")).toEqual([
      { title: "Save attachment", defaultPath: ".._.._.bashrc" },
    ]);
    expect(core.argsOf("imap_save_attachment")).toMatchObject([
      { folder: "INBOX", uid: 4, index: 2, destPath: "/tmp/out.bin" },
    ]);
  });

  it("does nothing when the dialog is cancelled, and names a missing account", async () => {
    chosen = null;
    const at = { accountId: account, folderPath: "INBOX", uid: 4 };
    expect(await saveAttachment(at, { index: 0, filename: null })).toBe(false);
    expect(core.argsOf("plugin:dialog|save")[0].defaultPath).toBe("attachment-1");
    chosen = "/tmp/x";
    await expect(
      saveAttachment({ ...at, accountId: 77 }, { index: 0, filename: "a" }),
    ).rejects.toBe("Error: account 77 not found");
    expect(core.argsOf("imap_save_attachment")).toEqual([]);
  });
});

describe("saveRawMessage", () => {
  it("saves under the sanitized subject and reports success or the failure", async () => {
    let started = 0;
    const at = { accountId: account, folderPath: "INBOX", uid: 9 };
    await saveRawMessage(at, "Re: Q1/Q2 plan?", () => started++);
    expect(core.argsOf("plugin:dialog|save")[0]).toEqual({
      title: "Save message as .eml",
      defaultPath: "Re_ Q1_Q2 plan_.eml",
      filters: [{ name: "Email message", extensions: ["eml"] }],
    });
    core.on("imap_save_raw_message", () => {
      throw "imap: uid_fetch: gone";
    });
    await saveRawMessage(at, "", () => started++);
    expect(core.argsOf("plugin:dialog|save")[1].defaultPath).toBe("message.eml");
    expect(started).toBe(2);
    expect(toasts()).toEqual([
      ["success", "Message saved as .eml"],
      ["error", "Could not save .eml: imap: uid_fetch: gone"],
    ]);
  });
});

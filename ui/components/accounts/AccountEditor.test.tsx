// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { getAccount, insertAccount } from "../../lib/data";
import type { AccountInput, AccountRow } from "../../lib/data/records";
import { startFakeCore, type FakeCore } from "../../lib/testing/sqliteCore";
import { AccountEditor } from "./AccountEditor";

let core: FakeCore;
beforeEach(() => {
  core = startFakeCore();
});
afterEach(() => {
  cleanup();
  core.close();
});

const input = (name: string) => {
  const el = document.querySelector<HTMLInputElement | HTMLSelectElement>(`[name="${name}"]`);
  if (!el) throw new Error(`no field ${name}`);
  return el;
};
const values = (...names: string[]) => Object.fromEntries(names.map((n) => [n, input(n).value]));
const type = (name: string, value: string) => fireEvent.change(input(name), { target: { value } });
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const errorBox = () => screen.queryByRole("alert")?.textContent ?? null;

function renderEditor(editing: AccountRow | null = null) {
  const onSaved = vi.fn();
  const onCancel = vi.fn();
  render(<AccountEditor editing={editing} onSaved={onSaved} onCancel={onCancel} />);
  return { onSaved, onCancel };
}

const smtpAccount: AccountInput = {
  email: "ann@example.org",
  displayName: "Ann",
  color: "#EC4899",
  imap: { host: "imap.example.org", port: 143, security: "starttls", password: "imap-pw" },
  sendingMode: "smtp",
  smtp: { host: "smtp.example.org", port: 587, security: "starttls", password: "smtp-pw" },
  signatureHtml: "<p>Ann</p>",
};

describe("AccountEditor, a new account", () => {
  it("fills the servers from the address until a group is typed into", () => {
    renderEditor();
    type("email", "bob@corp");
    expect(input("imapHost").value).toBe("");
    expect((button("Auto-fill for corp") as HTMLButtonElement).disabled).toBe(true);

    type("email", "bob@icloud.com");
    expect(
      values("imapHost", "imapPort", "smtpHost", "smtpPort", "smtpSecurity", "displayName"),
    ).toEqual({
      imapHost: "imap.mail.me.com",
      imapPort: "993",
      smtpHost: "smtp.mail.me.com",
      smtpPort: "587",
      smtpSecurity: "starttls",
      displayName: "bob",
    });
    expect(input("imapUsername").value).toBe("bob@icloud.com");

    type("smtpHost", "relay.lan");
    type("displayName", "Robert");
    type("imapPort", "1143");
    type("email", "rob@gmail.com");
    expect(values("imapHost", "imapPort", "smtpHost", "displayName", "smtpUsername")).toEqual({
      imapHost: "imap.gmail.com",
      imapPort: "993",
      smtpHost: "relay.lan",
      displayName: "Robert",
      smtpUsername: "rob@gmail.com",
    });

    // The button takes every group back, but keeps a display name that is not empty.
    fireEvent.click(button("Auto-fill for gmail.com"));
    expect(values("smtpHost", "displayName")).toEqual({
      smtpHost: "smtp.gmail.com",
      displayName: "Robert",
    });
  });

  it.each([
    [{}, "Email, IMAP host and IMAP password are required."],
    [{ imapPassword: "pw" }, "SMTP host and password are required."],
    [
      { imapPassword: "pw", mode: "Resend", resendApiKey: "re_1", resendFromAddress: "" },
      "Resend API key and from-address are required.",
    ],
  ])("refuses to save %o: %s", async (fields, error) => {
    renderEditor();
    type("email", "bob@corp.example");
    const { mode, ...rest } = fields as Record<string, string>;
    if (mode) fireEvent.click(screen.getByRole("tab", { name: mode }));
    for (const [name, value] of Object.entries(rest)) type(name, value);
    fireEvent.click(button("Save account"));
    expect(errorBox()).toBe(error);
    expect(core.statements().some((q) => q.startsWith("INSERT"))).toBe(false);
  });

  it("saves with the address as usernames and an emptied port as 0, secrets apart", async () => {
    const { onSaved } = renderEditor();
    type("email", "bob@corp.example");
    type("imapUsername", "");
    type("imapPassword", "imap-secret");
    type("smtpPassword", "smtp-secret");
    type("smtpPort", "");
    fireEvent.click(button("Save account"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(await getAccount(1)).toMatchObject({
      email: "bob@corp.example",
      display_name: "bob",
      imap_host: "mail.corp.example",
      imap_username: "bob@corp.example",
      smtp_port: 0,
      smtp_username: "bob@corp.example",
    });
    expect(core.secrets).toEqual(
      new Map([
        ["imap.1", "imap-secret"],
        ["smtp.1", "smtp-secret"],
      ]),
    );
  });

  it("shows the store's refusal of an address already in use and keeps the form", async () => {
    await insertAccount(smtpAccount);
    const { onSaved } = renderEditor();
    type("email", "ann@example.org");
    type("imapPassword", "pw");
    type("smtpPassword", "pw");
    fireEvent.click(button("Save account"));
    await waitFor(() => expect(errorBox()).toMatch(/UNIQUE/));
    expect(onSaved).not.toHaveBeenCalled();
    expect(input("email").value).toBe("ann@example.org");
    expect((button("Save account") as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("AccountEditor, connection tests", () => {
  it("tests IMAP with the address as username and shows the answer until the next run", async () => {
    core.handlers.set("imap_test_connection", () => null);
    renderEditor();
    type("email", "bob@corp.example");
    type("imapUsername", "");
    const test = button("Test IMAP connection") as HTMLButtonElement;
    expect(test.disabled).toBe(true);
    type("imapPassword", "pw");
    fireEvent.click(test);
    await screen.findByText("Connected and authenticated.");
    expect(core.calls.find((c) => c.cmd === "imap_test_connection")?.args).toEqual({
      config: {
        host: "mail.corp.example",
        port: 993,
        username: "bob@corp.example",
        password: "pw",
        security: "ssl",
      },
    });
    type("imapHost", "other.example");
    expect(screen.getByText("Connected and authenticated.")).toBeTruthy();

    core.handlers.set("imap_test_connection", () => {
      throw "imap: login: [AUTHENTICATIONFAILED] Authentication failed.";
    });
    fireEvent.click(test);
    const failure = await screen.findByText(/AUTHENTICATIONFAILED/);
    expect(failure.getAttribute("title")).toBe(failure.textContent);
  });

  it("verifies the Resend key instead of SMTP in that mode", async () => {
    core.handlers.set("resend_list_templates", () => []);
    renderEditor();
    fireEvent.click(screen.getByRole("tab", { name: "Resend" }));
    expect((button("Verify Resend API key") as HTMLButtonElement).disabled).toBe(true);
    type("resendApiKey", "re_key");
    fireEvent.click(button("Verify Resend API key"));
    await screen.findByText("Resend API key is valid.");
    expect(core.calls.at(-1)).toEqual({ cmd: "resend_list_templates", args: { apiKey: "re_key" } });
  });

  it("warns beside plain SMTP, and only there", () => {
    renderEditor();
    fireEvent.change(input("imapSecurity"), { target: { value: "none" } });
    expect(screen.queryByRole("note")).toBeNull();
    fireEvent.change(input("smtpSecurity"), { target: { value: "none" } });
    expect(screen.getByRole("note").textContent).toMatch(/sent unencrypted/);
  });
});

describe("AccountEditor, an existing account", () => {
  it("fills the passwords it can read and refuses to save without an SMTP password", async () => {
    const id = await insertAccount(smtpAccount);
    core.secrets.delete(`smtp.${id}`);
    const row = (await getAccount(id))!;
    const { onSaved } = renderEditor(row);
    await waitFor(() => expect(input("imapPassword").value).toBe("imap-pw"));
    expect(values("email", "smtpHost", "smtpPassword")).toEqual({
      email: "ann@example.org",
      smtpHost: "smtp.example.org",
      smtpPassword: "",
    });
    // No automatic fill while editing.
    type("email", "ann@gmail.com");
    expect(input("imapHost").value).toBe("imap.example.org");

    fireEvent.click(button("Update account"));
    expect(errorBox()).toBe("SMTP host and password are required.");
    type("smtpPassword", "new-smtp");
    fireEvent.click(button("Update account"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(await getAccount(id)).toMatchObject({
      email: "ann@gmail.com",
      imap_host: "imap.example.org",
      signature_html: "<p>Ann</p>",
    });
    expect(core.secrets.get(`smtp.${id}`)).toBe("new-smtp");
  });
});

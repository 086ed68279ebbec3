import { describe, expect, it } from "vitest";

import {
  accountInputFromForm,
  autoFillLabel,
  autoFillPressed,
  canTestOutgoing,
  editField,
  imapTestConfig,
  initialEditorState,
  portFromText,
  saveError,
  smtpSecurityWarning,
  withLoadedSecrets,
  type EditedAccountRow,
  type EditorForm,
  type EditorState,
} from "./accountEditorForm";
import { providerFor } from "./providerPresets";

const typeAddress = (state: EditorState, address: string) =>
  [...address].reduce((s, _, i) => editField(s, "email", address.slice(0, i + 1)), state);

const row: EditedAccountRow = {
  email: "ann@example.org",
  display_name: null,
  color: null,
  imap_host: "imap.example.org",
  imap_port: 143,
  imap_security: "starttls",
  imap_username: null,
  smtp_mode: "smtp",
  smtp_host: null,
  smtp_port: null,
  smtp_security: null,
  smtp_username: "ann",
  resend_from_address: null,
  signature_html: "<p>Ann</p>",
};

describe("provider presets", () => {
  it("knows providers by the domain after the last @, any case, else guesses mail.<domain>", () => {
    expect(providerFor("no-at-sign")).toBeNull();
    expect(providerFor("a@b@GMAIL.com")?.imap).toEqual({
      host: "imap.gmail.com",
      port: 993,
      security: "ssl",
    });
    expect(providerFor("x@hotmail.com")).toEqual(providerFor("x@outlook.com"));
    expect(providerFor("x@corp.example")).toEqual({
      imap: { host: "mail.corp.example", port: 993, security: "ssl" },
      smtp: { host: "mail.corp.example", port: 465, security: "ssl" },
    });
    expect(providerFor("x@constructor")?.imap.host).toBe("mail.constructor");
  });
});

describe("automatic fill of a new account", () => {
  it("fills both hosts, ports, usernames, from-address and name once the address is complete", () => {
    const { form } = typeAddress(initialEditorState(null), "bob@corp.example");
    expect(form).toMatchObject({
      imapHost: "mail.corp.example",
      imapPort: 993,
      smtpHost: "mail.corp.example",
      smtpPort: 465,
      smtpSecurity: "ssl",
      imapUsername: "bob@corp.example",
      smtpUsername: "bob@corp.example",
      resendFromAddress: "bob@corp.example",
      displayName: "bob",
    });
  });

  it("leaves the form untouched while the address has an @ but no dot", () => {
    const { form } = typeAddress(initialEditorState(null), "bob@corp");
    expect(form.imapHost).toBe("");
    expect(form.displayName).toBe("");
  });

  it("keeps a hand-typed SMTP host but follows the address elsewhere", () => {
    let s = typeAddress(initialEditorState(null), "bob@icloud.com");
    expect(s.form.smtpSecurity).toBe("starttls");
    s = editField(s, "smtpHost", "relay.local");
    s = editField(s, "email", "bob@gmail.com");
    expect(s.form.smtpHost).toBe("relay.local");
    expect(s.form.smtpPort).toBe(587);
    expect(s.form.imapHost).toBe("imap.gmail.com");
  });

  it("does not protect a hand-changed port", () => {
    let s = typeAddress(initialEditorState(null), "bob@gmail.co");
    s = editField(s, "imapPort", 1143);
    s = editField(s, "email", "bob@gmail.com");
    expect(s.form.imapPort).toBe(993);
  });

  it("stops changing a typed display name; the button fills it only when empty", () => {
    let s = typeAddress(initialEditorState(null), "bob@corp.example");
    s = editField(s, "displayName", "Robert");
    s = editField(s, "email", "rob@corp.example");
    expect(s.form.displayName).toBe("Robert");
    expect(autoFillPressed(s).form.displayName).toBe("Robert");
    s = editField(s, "displayName", "");
    expect(autoFillPressed(s).form.displayName).toBe("rob");
  });

  it("does nothing by itself when editing; the button fills and hands groups back", () => {
    let s = initialEditorState(row);
    s = editField(s, "email", "ann@gmail.com");
    expect(s.form.imapHost).toBe("imap.example.org");
    s = autoFillPressed(s);
    expect(s.form).toMatchObject({
      imapHost: "imap.gmail.com",
      imapPort: 993,
      imapSecurity: "ssl",
      smtpUsername: "ann@gmail.com",
      displayName: "ann",
    });
    expect(s.flags).toEqual({
      imapHost: false,
      smtpHost: false,
      imapUsername: false,
      smtpUsername: false,
      fromAddress: false,
      displayName: true,
    });
  });

  it("labels the button with the domain as typed, or provider", () => {
    expect(autoFillLabel("a@Work.Example")).toBe("Auto-fill for Work.Example");
    expect(autoFillLabel("plain")).toBe("Auto-fill for provider");
  });
});

describe("editing an existing account", () => {
  it("starts from the row with NULL columns at the new-account values, all groups protected", () => {
    const s = initialEditorState(row);
    expect(s.form).toMatchObject({
      email: "ann@example.org",
      displayName: "",
      color: "#5B8DEF",
      imapPort: 143,
      imapSecurity: "starttls",
      smtpHost: "",
      smtpPort: 465,
      smtpSecurity: "ssl",
      smtpUsername: "ann",
      signatureHtml: "<p>Ann</p>",
    });
    expect(Object.values(s.flags).every(Boolean)).toBe(true);
  });

  it("takes the IMAP password even when empty, the others only when present", () => {
    const form = { ...initialEditorState(row).form, imapPassword: "typed" };
    expect(
      withLoadedSecrets(form, { imapPassword: "", smtpPassword: "", resendApiKey: "key" }),
    ).toMatchObject({ imapPassword: "", smtpPassword: "", resendApiKey: "key" });
  });
});

describe("saving", () => {
  const complete: EditorForm = {
    ...typeAddress(initialEditorState(null), "bob@corp.example").form,
    imapPassword: "pw",
    smtpPassword: "spw",
    imapUsername: "",
    smtpUsername: "",
  };

  it.each<[Partial<EditorForm>, string | null]>([
    [{}, null],
    [{ email: "" }, "Email, IMAP host and IMAP password are required."],
    [{ imapHost: "" }, "Email, IMAP host and IMAP password are required."],
    [{ imapPassword: "" }, "Email, IMAP host and IMAP password are required."],
    [{ smtpPassword: "" }, "SMTP host and password are required."],
    [{ sendingMode: "resend", resendApiKey: "re_1" }, null],
    [
      { sendingMode: "resend", resendApiKey: "re_1", resendFromAddress: "" },
      "Resend API key and from-address are required.",
    ],
    [{ sendingMode: "resend", smtpPassword: "" }, "Resend API key and from-address are required."],
  ])("%o gives %j", (change, error) => {
    expect(saveError({ ...complete, ...change })).toBe(error);
  });

  it("saves empty usernames as the address, trims the name and keeps only the active group", () => {
    const input = accountInputFromForm({ ...complete, displayName: "  Bob ", signatureHtml: "s" });
    expect(input).toEqual({
      email: "bob@corp.example",
      displayName: "Bob",
      color: "#5B8DEF",
      imap: {
        host: "mail.corp.example",
        port: 993,
        security: "ssl",
        username: "bob@corp.example",
        password: "pw",
      },
      sendingMode: "smtp",
      smtp: {
        host: "mail.corp.example",
        port: 465,
        security: "ssl",
        username: "bob@corp.example",
        password: "spw",
      },
      signatureHtml: "s",
    });
    const resend = accountInputFromForm({ ...complete, sendingMode: "resend", resendApiKey: "k" });
    expect(resend.smtp).toBeUndefined();
    expect(resend.resend).toEqual({ apiKey: "k", fromAddress: "bob@corp.example" });
  });

  it("reads emptied or non-numeric ports as 0", () => {
    expect(["", "abc", "12x"].map(portFromText)).toEqual([0, 0, 0]);
    expect(portFromText("587")).toBe(587);
  });
});

describe("connection tests", () => {
  it("tests with the address as username when none is typed", () => {
    const form = { ...initialEditorState(row).form, imapPassword: "pw" };
    expect(imapTestConfig(form)).toEqual({
      host: "imap.example.org",
      port: 143,
      username: "ann@example.org",
      password: "pw",
      security: "starttls",
    });
  });

  it("enables the outgoing test by the active mode's fields", () => {
    const form = initialEditorState(null).form;
    expect(canTestOutgoing({ ...form, smtpHost: "h", smtpPassword: "p" }, false)).toBe(true);
    expect(canTestOutgoing({ ...form, smtpHost: "h", smtpPassword: "p" }, true)).toBe(false);
    expect(canTestOutgoing({ ...form, sendingMode: "resend" }, false)).toBe(false);
    expect(canTestOutgoing({ ...form, sendingMode: "resend", resendApiKey: "k" }, false)).toBe(
      true,
    );
  });

  it("warns beside plain SMTP only", () => {
    expect(smtpSecurityWarning("none")).toMatch(/unencrypted/);
    expect(smtpSecurityWarning("starttls")).toBeNull();
  });
});

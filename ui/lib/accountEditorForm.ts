// The account editor's form as plain data: initial values, typing with the hand-edit flags and
// the automatic fill, the auto-fill button, the save checks and the input it saves.
import type { ImapConfig, Security, SmtpConfig } from "./api";
import { providerFor } from "./providerPresets";

export type SendingMode = "smtp" | "resend";

export const accountColors = [
  "#5B8DEF",
  "#8B5CF6",
  "#EC4899",
  "#F59E0B",
  "#10B981",
  "#06B6D4",
  "#EF4444",
  "#6366F1",
] as const;

export const securityOptions: readonly { value: Security; label: string }[] = [
  { value: "ssl", label: "SSL / TLS" },
  { value: "starttls", label: "STARTTLS" },
  { value: "none", label: "None (plain)" },
];

// Shown beside the SMTP security select while it is "none": the option stays for servers on a
// local network, but the user should know what it means.
export const PLAIN_SMTP_WARNING =
  "The password and every message are sent unencrypted. Use this only on a trusted local network.";

export function smtpSecurityWarning(security: Security): string | null {
  return security === "none" ? PLAIN_SMTP_WARNING : null;
}

export interface EditorForm {
  email: string;
  displayName: string;
  color: string;
  imapHost: string;
  imapPort: number;
  imapSecurity: Security;
  imapUsername: string;
  imapPassword: string;
  sendingMode: SendingMode;
  smtpHost: string;
  smtpPort: number;
  smtpSecurity: Security;
  smtpUsername: string;
  smtpPassword: string;
  resendApiKey: string;
  resendFromAddress: string;
  // Not shown; carried into the saved input unchanged.
  signatureHtml: string;
}

export type HandEditFlag =
  "imapHost" | "smtpHost" | "imapUsername" | "smtpUsername" | "fromAddress" | "displayName";

export type HandEditFlags = Record<HandEditFlag, boolean>;

export interface EditorState {
  form: EditorForm;
  flags: HandEditFlags;
  editing: boolean;
}

// The columns of an account row the editor starts from.
export interface EditedAccountRow {
  email: string;
  display_name: string | null;
  color: string | null;
  imap_host: string | null;
  imap_port: number | null;
  imap_security: Security | null;
  imap_username: string | null;
  smtp_mode: SendingMode | null;
  smtp_host: string | null;
  smtp_port: number | null;
  smtp_security: Security | null;
  smtp_username: string | null;
  resend_from_address: string | null;
  signature_html: string | null;
}

// The data layer's account input, as the editor fills it.
export interface EditorAccountInput {
  email: string;
  displayName: string;
  color: string;
  imap: { host: string; port: number; security: Security; username: string; password: string };
  sendingMode: SendingMode;
  smtp?: { host: string; port: number; security: Security; username: string; password: string };
  resend?: { apiKey: string; fromAddress: string };
  signatureHtml: string;
}

export const NEW_ACCOUNT_FORM: Readonly<EditorForm> = {
  email: "",
  displayName: "",
  color: accountColors[0],
  imapHost: "",
  imapPort: 993,
  imapSecurity: "ssl",
  imapUsername: "",
  imapPassword: "",
  sendingMode: "smtp",
  smtpHost: "",
  smtpPort: 465,
  smtpSecurity: "ssl",
  smtpUsername: "",
  smtpPassword: "",
  resendApiKey: "",
  resendFromAddress: "",
  signatureHtml: "",
};

const allFlags = (on: boolean): HandEditFlags => ({
  imapHost: on,
  smtpHost: on,
  imapUsername: on,
  smtpUsername: on,
  fromAddress: on,
  displayName: on,
});

// A NULL column falls back to the new-account value. Secrets are loaded apart.
export function initialEditorState(row: EditedAccountRow | null): EditorState {
  if (!row) return { form: { ...NEW_ACCOUNT_FORM }, flags: allFlags(false), editing: false };
  const d = NEW_ACCOUNT_FORM;
  const form: EditorForm = {
    ...d,
    email: row.email ?? d.email,
    displayName: row.display_name ?? d.displayName,
    color: row.color ?? d.color,
    imapHost: row.imap_host ?? d.imapHost,
    imapPort: row.imap_port ?? d.imapPort,
    imapSecurity: row.imap_security ?? d.imapSecurity,
    imapUsername: row.imap_username ?? d.imapUsername,
    sendingMode: row.smtp_mode ?? d.sendingMode,
    smtpHost: row.smtp_host ?? d.smtpHost,
    smtpPort: row.smtp_port ?? d.smtpPort,
    smtpSecurity: row.smtp_security ?? d.smtpSecurity,
    smtpUsername: row.smtp_username ?? d.smtpUsername,
    resendFromAddress: row.resend_from_address ?? d.resendFromAddress,
    signatureHtml: row.signature_html ?? d.signatureHtml,
  };
  return { form, flags: allFlags(true), editing: true };
}

// The IMAP password always (even empty); the other two only when there is one.
export function withLoadedSecrets(
  form: EditorForm,
  secrets: { imapPassword: string; smtpPassword: string | null; resendApiKey: string | null },
): EditorForm {
  return {
    ...form,
    imapPassword: secrets.imapPassword,
    smtpPassword: secrets.smtpPassword || form.smtpPassword,
    resendApiKey: secrets.resendApiKey || form.resendApiKey,
  };
}

export const isAddressComplete = (address: string): boolean =>
  address.includes("@") && address.includes(".");

const localPart = (address: string): string => address.split("@")[0];

// Number inputs: anything that is not a number, nothing included, is 0.
export function portFromText(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) ? n : 0;
}

const FLAG_OF_FIELD: Partial<Record<keyof EditorForm, HandEditFlag>> = {
  imapHost: "imapHost",
  smtpHost: "smtpHost",
  imapUsername: "imapUsername",
  smtpUsername: "smtpUsername",
  resendFromAddress: "fromAddress",
  displayName: "displayName",
};

// The user changed one field. Typing into a filled group's field protects that group from the
// automatic fill; ports and security choices protect nothing.
export function editField<K extends keyof EditorForm>(
  state: EditorState,
  field: K,
  value: EditorForm[K],
): EditorState {
  const flag = FLAG_OF_FIELD[field];
  const flags = flag && !state.flags[flag] ? { ...state.flags, [flag]: true } : state.flags;
  const next = { ...state, form: { ...state.form, [field]: value }, flags };
  const addressChanged = field === "email" && value !== state.form.email;
  return addressChanged || flags !== state.flags ? automaticFill(next) : next;
}

// New accounts only: every group the user has not typed into follows the address.
export function automaticFill(state: EditorState): EditorState {
  const { form, flags, editing } = state;
  if (editing || !isAddressComplete(form.email)) return state;
  return { ...state, form: filled(form, flags, localPart(form.email)) };
}

function filled(form: EditorForm, keep: HandEditFlags, displayName: string): EditorForm {
  const p = providerFor(form.email);
  if (!p) return form;
  const next = { ...form };
  if (!keep.imapHost)
    Object.assign(next, {
      imapHost: p.imap.host,
      imapPort: p.imap.port,
      imapSecurity: p.imap.security,
    });
  if (!keep.smtpHost)
    Object.assign(next, {
      smtpHost: p.smtp.host,
      smtpPort: p.smtp.port,
      smtpSecurity: p.smtp.security,
    });
  if (!keep.imapUsername) next.imapUsername = form.email;
  if (!keep.smtpUsername) next.smtpUsername = form.email;
  if (!keep.fromAddress) next.resendFromAddress = form.email;
  if (!keep.displayName) next.displayName = displayName;
  return next;
}

export function autoFillLabel(address: string): string {
  const at = address.lastIndexOf("@");
  return `Auto-fill for ${at < 0 ? "provider" : address.slice(at + 1)}`;
}

// The button fills every group whatever its flag (the display name only when empty), then lets
// the automatic fill take those groups over again. It works when editing too.
export function autoFillPressed(state: EditorState): EditorState {
  if (!isAddressComplete(state.form.email)) return state;
  const keepName = { ...allFlags(false), displayName: state.form.displayName !== "" };
  const form = filled(state.form, keepName, localPart(state.form.email));
  const flags = { ...allFlags(false), displayName: state.flags.displayName };
  return automaticFill({ ...state, form, flags });
}

export function saveError(form: EditorForm): string | null {
  if (!form.email || !form.imapHost || !form.imapPassword)
    return "Email, IMAP host and IMAP password are required.";
  if (form.sendingMode === "smtp" && (!form.smtpHost || !form.smtpPassword))
    return "SMTP host and password are required.";
  if (form.sendingMode === "resend" && (!form.resendApiKey || !form.resendFromAddress))
    return "Resend API key and from-address are required.";
  return null;
}

// Only the active outgoing group is saved.
export function accountInputFromForm(form: EditorForm): EditorAccountInput {
  const input: EditorAccountInput = {
    email: form.email,
    displayName: form.displayName.trim(),
    color: form.color,
    imap: imapTestConfig(form),
    sendingMode: form.sendingMode,
    signatureHtml: form.signatureHtml,
  };
  if (form.sendingMode === "smtp") input.smtp = smtpTestConfig(form);
  else input.resend = { apiKey: form.resendApiKey, fromAddress: form.resendFromAddress };
  return input;
}

export type TestConfig = ImapConfig & SmtpConfig & { security: Security };

// Either server's connection settings; an empty username means the address.
function serverConfig(form: EditorForm, server: "imap" | "smtp"): TestConfig {
  return {
    host: form[`${server}Host`],
    port: form[`${server}Port`],
    username: form[`${server}Username`] || form.email,
    password: form[`${server}Password`],
    security: form[`${server}Security`],
  };
}

export const imapTestConfig = (form: EditorForm): TestConfig => serverConfig(form, "imap");
export const smtpTestConfig = (form: EditorForm): TestConfig => serverConfig(form, "smtp");

export const canTestImap = (form: EditorForm, running: boolean): boolean =>
  !running && form.imapHost !== "" && form.imapPassword !== "";

export function canTestOutgoing(form: EditorForm, running: boolean): boolean {
  if (running) return false;
  if (form.sendingMode === "smtp") return form.smtpHost !== "" && form.smtpPassword !== "";
  return form.resendApiKey !== "";
}

export const IMAP_TEST_OK = "Connected and authenticated.";
export const SMTP_TEST_OK = "SMTP connection ok.";
export const RESEND_TEST_OK = "Resend API key is valid.";

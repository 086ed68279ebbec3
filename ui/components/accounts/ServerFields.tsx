import { TriangleAlert } from "lucide-react";

import type { Security } from "../../lib/api";
import {
  portFromText,
  securityOptions,
  smtpSecurityWarning,
  type EditorForm,
} from "../../lib/accountEditorForm";
import { Field } from "../widgets/Field";
import { SelectInput } from "../widgets/SelectInput";
import { TextInput } from "../widgets/TextInput";

export type Server = "imap" | "smtp";

export type EditForm = <K extends keyof EditorForm>(field: K, value: EditorForm[K]) => void;

export interface ServerFieldsProps {
  server: Server;
  form: EditorForm;
  onEdit: EditForm;
}

const HOST_PLACEHOLDER: Record<Server, string> = {
  imap: "imap.example.com",
  smtp: "smtp.example.com",
};

// Host, port and security, then username and password: the same rows for either server.
export function ServerFields({ server, form, onEdit }: ServerFieldsProps) {
  const host = `${server}Host` as const;
  const port = `${server}Port` as const;
  const security = `${server}Security` as const;
  const username = `${server}Username` as const;
  const password = `${server}Password` as const;
  // Plain IMAP is refused by the core; plain SMTP is allowed but sends the password in the clear.
  const warning = server === "smtp" ? smtpSecurityWarning(form[security]) : null;
  return (
    <>
      <div className="account-form-row server-row">
        <Field label="Host" className="grow">
          <TextInput
            name={host}
            value={form[host]}
            placeholder={HOST_PLACEHOLDER[server]}
            spellCheck={false}
            onChange={(e) => onEdit(host, e.target.value)}
          />
        </Field>
        <Field label="Port" className="port-field">
          <TextInput
            name={port}
            type="number"
            value={form[port]}
            onChange={(e) => onEdit(port, portFromText(e.target.value))}
          />
        </Field>
        <Field label="Security" className="security-field">
          <SelectInput
            name={security}
            value={form[security]}
            onChange={(e) => onEdit(security, e.target.value as Security)}
          >
            {securityOptions.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </SelectInput>
        </Field>
      </div>
      {warning && (
        <p className="plain-security-warning" role="note">
          <TriangleAlert size={14} aria-hidden="true" />
          <span>{warning}</span>
        </p>
      )}
      <div className="account-form-row two-columns">
        <Field label="Username" hint="Leave blank to use the email address.">
          <TextInput
            name={username}
            value={form[username]}
            placeholder={form.email || "username"}
            autoComplete="off"
            onChange={(e) => onEdit(username, e.target.value)}
          />
        </Field>
        <Field label="Password">
          <TextInput
            name={password}
            type="password"
            value={form[password]}
            autoComplete="new-password"
            onChange={(e) => onEdit(password, e.target.value)}
          />
        </Field>
      </div>
    </>
  );
}

import { Mail, WandSparkles } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";

import { api } from "../../lib/api";
import {
  accountInputFromForm,
  autoFillLabel,
  autoFillPressed,
  canTestImap,
  canTestOutgoing,
  editField,
  IMAP_TEST_OK,
  imapTestConfig,
  initialEditorState,
  isAddressComplete,
  RESEND_TEST_OK,
  saveError,
  SMTP_TEST_OK,
  smtpTestConfig,
  withLoadedSecrets,
  type EditorForm,
  type EditorState,
  type SendingMode,
} from "../../lib/accountEditorForm";
import { errorText } from "../../lib/concurrency";
import { insertAccount, loadAccountSecrets, updateAccount } from "../../lib/data";
import type { AccountRow } from "../../lib/data/records";
import { Button } from "../widgets/Button";
import { Field } from "../widgets/Field";
import { TextInput } from "../widgets/TextInput";
import { AccountColorPicker } from "./AccountColorPicker";
import { ConnectionTest, useConnectionTest } from "./ConnectionTest";
import { ServerFields, type EditForm } from "./ServerFields";

export interface AccountEditorProps {
  editing: AccountRow | null;
  onSaved: () => void;
  onCancel: () => void;
}

// Fills the password fields once the edited account's secrets are read; an answer for an
// account no longer shown is dropped, and a failed read leaves the fields empty.
function useLoadedSecrets(
  accountId: number | null,
  setState: (update: (s: EditorState) => EditorState) => void,
) {
  useEffect(() => {
    if (accountId === null) return;
    let current = true;
    loadAccountSecrets(accountId).then(
      (secrets) => {
        if (current) setState((s) => ({ ...s, form: withLoadedSecrets(s.form, secrets) }));
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [accountId, setState]);
}

export function AccountEditor({ editing, onSaved, onCancel }: AccountEditorProps) {
  const [state, setState] = useState(() => initialEditorState(editing));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const imapTest = useConnectionTest();
  const outgoingTest = useConnectionTest();
  useLoadedSecrets(editing?.id ?? null, setState);

  const { form } = state;
  const onEdit: EditForm = (field, value) => setState((s) => editField(s, field, value));

  const testImap = () =>
    void imapTest.run(() => api.imapTestConnection(imapTestConfig(form)), IMAP_TEST_OK);
  const testOutgoing = () =>
    void (form.sendingMode === "smtp"
      ? outgoingTest.run(() => api.smtpTestConnection(smtpTestConfig(form)), SMTP_TEST_OK)
      : outgoingTest.run(() => api.resendListTemplates(form.resendApiKey), RESEND_TEST_OK));

  const save = async () => {
    setError(null);
    const problem = saveError(form);
    if (problem) return setError(problem);
    const input = accountInputFromForm(form);
    setSaving(true);
    try {
      if (editing) await updateAccount(editing.id, input);
      else await insertAccount(input);
      onSaved();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  };

  return (
    <form className="account-editor" onSubmit={(e) => e.preventDefault()} noValidate>
      <IdentitySection form={form} onEdit={onEdit}>
        <Button
          variant="ghost"
          size="sm"
          className="auto-fill-button"
          leading={<WandSparkles size={14} aria-hidden="true" />}
          disabled={!isAddressComplete(form.email)}
          onClick={() => setState(autoFillPressed)}
        >
          {autoFillLabel(form.email)}
        </Button>
      </IdentitySection>

      <section className="account-form-section" aria-labelledby="incoming-heading">
        <h3 id="incoming-heading" className="account-form-heading">
          Incoming mail (IMAP)
        </h3>
        <ServerFields server="imap" form={form} onEdit={onEdit} />
        <ConnectionTest
          label="Test IMAP connection"
          state={imapTest.state}
          enabled={canTestImap(form, imapTest.state.status === "running")}
          onRun={testImap}
        />
      </section>

      <section className="account-form-section" aria-labelledby="outgoing-heading">
        <h3 id="outgoing-heading" className="account-form-heading">
          Outgoing mail
        </h3>
        <OutgoingModeTabs mode={form.sendingMode} onChange={(m) => onEdit("sendingMode", m)} />
        {form.sendingMode === "smtp" ? (
          <ServerFields server="smtp" form={form} onEdit={onEdit} />
        ) : (
          <ResendFields form={form} onEdit={onEdit} />
        )}
        <ConnectionTest
          label={form.sendingMode === "smtp" ? "Test SMTP connection" : "Verify Resend API key"}
          state={outgoingTest.state}
          enabled={canTestOutgoing(form, outgoingTest.state.status === "running")}
          onRun={testOutgoing}
        />
      </section>

      {error && (
        <div className="form-error" role="alert">
          {error}
        </div>
      )}

      <div className="account-editor-actions">
        <Button
          variant="primary"
          className="min-w-180"
          leading={<Mail size={16} aria-hidden="true" />}
          disabled={saving}
          onClick={() => void save()}
        >
          {saving ? "Saving…" : editing ? "Update account" : "Save account"}
        </Button>
        <Button className="min-w-100" disabled={saving} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </form>
  );
}

interface SectionProps {
  form: EditorForm;
  onEdit: EditForm;
}

function IdentitySection({ form, onEdit, children }: SectionProps & { children: ReactNode }) {
  return (
    <section className="account-form-section" aria-labelledby="identity-heading">
      <h3 id="identity-heading" className="account-form-heading">
        Identity
      </h3>
      <div className="account-form-row two-columns">
        <Field label="Email address">
          <TextInput
            name="email"
            type="email"
            value={form.email}
            placeholder="you@example.com"
            autoComplete="off"
            spellCheck={false}
            onChange={(e) => onEdit("email", e.target.value)}
          />
        </Field>
        <Field label="Display name">
          <TextInput
            name="displayName"
            value={form.displayName}
            placeholder="Shown in sidebar and From header"
            onChange={(e) => onEdit("displayName", e.target.value)}
          />
        </Field>
      </div>
      <AccountColorPicker value={form.color} onChange={(c) => onEdit("color", c)} />
      {children}
    </section>
  );
}

const MODES: readonly { value: SendingMode; label: string }[] = [
  { value: "smtp", label: "SMTP" },
  { value: "resend", label: "Resend" },
];

function OutgoingModeTabs({
  mode,
  onChange,
}: {
  mode: SendingMode;
  onChange: (mode: SendingMode) => void;
}) {
  return (
    <div className="outgoing-mode-tabs" role="tablist" aria-label="Outgoing mode">
      {MODES.map((m) => (
        <button
          key={m.value}
          type="button"
          role="tab"
          aria-selected={m.value === mode}
          className="outgoing-mode-tab"
          onClick={() => onChange(m.value)}
        >
          {m.label}
        </button>
      ))}
    </div>
  );
}

function ResendFields({ form, onEdit }: SectionProps) {
  return (
    <div className="account-form-row two-columns">
      <Field label="Resend API key" hint="Create one under API Keys at resend.com/api-keys.">
        <TextInput
          name="resendApiKey"
          type="password"
          value={form.resendApiKey}
          placeholder="re_xxxxxxxxxxxxxxxx"
          autoComplete="new-password"
          spellCheck={false}
          onChange={(e) => onEdit("resendApiKey", e.target.value)}
        />
      </Field>
      <Field label="From address" hint="A verified sender in your Resend account.">
        <TextInput
          name="resendFromAddress"
          type="email"
          value={form.resendFromAddress}
          placeholder="you@yourdomain.com"
          onChange={(e) => onEdit("resendFromAddress", e.target.value)}
        />
      </Field>
    </div>
  );
}

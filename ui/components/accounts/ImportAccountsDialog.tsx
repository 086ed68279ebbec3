import { Upload } from "lucide-react";
import { useState } from "react";

import { api } from "../../lib/api";
import {
  actionsOffered,
  BACKUP_FILTER,
  buildImportRows,
  IMPORT_ACTION_LABELS,
  importToastText,
  importValidationError,
  parseBackupPlaintext,
  runImport,
  type ImportAction,
  type ImportRow,
} from "../../lib/backupTransfer";
import { errorText } from "../../lib/concurrency";
import { accountInputFromBackup, insertAccount, updateAccount } from "../../lib/data";
import type { AccountInput, AccountRow } from "../../lib/data/records";
import { dialog } from "../../lib/shellPlugins";
import { toast } from "../../lib/toast";
import { Button } from "../widgets/Button";
import { Field } from "../widgets/Field";
import { SelectInput } from "../widgets/SelectInput";
import { TextInput } from "../widgets/TextInput";
import { BackupDialogFrame, DialogActions, DialogError, PasswordField } from "./BackupDialogFrame";

export interface ImportAccountsDialogProps {
  existing: readonly AccountRow[];
  onClose: () => void;
  onImported: () => void;
}

type Row = ImportRow<AccountInput>;

const store = { inputFromEntry: accountInputFromBackup, insertAccount, updateAccount };

export function ImportAccountsDialog({ existing, onClose, onImported }: ImportAccountsDialogProps) {
  // Derived addresses look only at the accounts there were when the dialog opened.
  const [accountsAtOpen] = useState(existing);
  const [step, setStep] = useState<"pick" | "preview">("pick");
  const [path, setPath] = useState<string | null>(null);
  const [password, setPassword] = useState("");
  const [rows, setRows] = useState<Row[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const browse = async () => {
    try {
      const chosen = await dialog.open({
        multiple: false,
        directory: false,
        filters: [BACKUP_FILTER],
      });
      const picked = Array.isArray(chosen) ? chosen[0] : chosen;
      if (picked) setPath(picked);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const preview = async () => {
    setError(null);
    const problem = importValidationError(path, password);
    if (problem || !path) return setError(problem);
    setBusy(true);
    try {
      const sealed = await api.backupReadFile(path);
      const plaintext = await api.backupUnseal(password, sealed);
      const entries = parseBackupPlaintext(plaintext) as AccountInput[];
      setRows(buildImportRows(entries, accountsAtOpen));
      setStep("preview");
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const importRows = async () => {
    setError(null);
    setBusy(true);
    try {
      const counts = await runImport(rows, accountsAtOpen, store);
      toast.success(importToastText(counts));
      onImported();
      onClose();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const choose = (index: number, action: ImportAction) =>
    setRows((rs) => rs.map((r, i) => (i === index ? { ...r, action } : r)));

  return (
    <BackupDialogFrame
      title="Import accounts"
      description={
        step === "pick"
          ? "Open an encrypted .ostrel backup and enter its password to preview the accounts."
          : "Choose what to do with each account, then import."
      }
      wide
      onClose={onClose}
    >
      {step === "pick" ? (
        <>
          <div className="backup-dialog-body">
            <Field label="Backup file">
              <div className="backup-file-row">
                <TextInput
                  name="backupFile"
                  readOnly
                  value={path ?? ""}
                  placeholder="No file selected"
                  className="grow"
                />
                <Button disabled={busy} onClick={() => void browse()}>
                  Browse…
                </Button>
              </div>
            </Field>
            <PasswordField
              label="Master password"
              name="backupPassword"
              placeholder="The password you set when exporting"
              value={password}
              onChange={setPassword}
            />
            <DialogError error={error} />
          </div>
          <DialogActions
            busy={busy}
            backLabel="Cancel"
            onBack={onClose}
            label="Continue"
            busyLabel="Decrypting…"
            onRun={() => void preview()}
          />
        </>
      ) : (
        <>
          <ul className="import-row-list">
            {rows.map((row, i) => (
              <li key={i} className="import-row">
                <div className="min-w-0">
                  <div className="truncate">{row.entry.email}</div>
                  <div className="import-row-state">
                    {row.conflictId === null ? "New" : "Already in this Ostrel"}
                  </div>
                </div>
                <SelectInput
                  aria-label={`Action for ${row.entry.email}`}
                  value={row.action}
                  disabled={busy}
                  onChange={(e) => choose(i, e.target.value as ImportAction)}
                >
                  {actionsOffered(row).map((a) => (
                    <option key={a} value={a}>
                      {IMPORT_ACTION_LABELS[a]}
                    </option>
                  ))}
                </SelectInput>
              </li>
            ))}
          </ul>
          <DialogError error={error} />
          <DialogActions
            busy={busy}
            backLabel="Back"
            onBack={() => setStep("pick")}
            label="Import"
            busyLabel="Importing…"
            icon={<Upload size={16} aria-hidden="true" />}
            onRun={() => void importRows()}
          />
        </>
      )}
    </BackupDialogFrame>
  );
}

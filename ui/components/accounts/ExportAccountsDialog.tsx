import { Download } from "lucide-react";
import { useState } from "react";

import { api } from "../../lib/api";
import {
  BACKUP_FILE_NAME,
  BACKUP_FILTER,
  exportToastText,
  exportValidationError,
} from "../../lib/backupTransfer";
import { errorText } from "../../lib/concurrency";
import { buildAccountsExport } from "../../lib/data";
import type { AccountRow } from "../../lib/data/records";
import { dialog } from "../../lib/shellPlugins";
import { toast } from "../../lib/toast";
import { BackupDialogFrame, DialogActions, DialogError, PasswordField } from "./BackupDialogFrame";

export interface ExportAccountsDialogProps {
  accounts: readonly AccountRow[];
  onClose: () => void;
}

export function ExportAccountsDialog({ accounts, onClose }: ExportAccountsDialogProps) {
  const [ticked, setTicked] = useState(() => new Set(accounts.map((a) => a.id)));
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const toggle = (id: number) =>
    setTicked((t) => {
      const next = new Set(t);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const exportTicked = async () => {
    setError(null);
    const ids = accounts.filter((a) => ticked.has(a.id)).map((a) => a.id);
    const problem = exportValidationError(ids.length, password, confirmation);
    if (problem) return setError(problem);
    setBusy(true);
    try {
      const backup = await buildAccountsExport(ids);
      const sealed = await api.backupSeal(password, JSON.stringify(backup));
      const path = await dialog.save({ defaultPath: BACKUP_FILE_NAME, filters: [BACKUP_FILTER] });
      // A cancelled save dialog leaves everything as it was.
      if (!path) return;
      await api.backupWriteFile(path, sealed);
      toast.success(exportToastText(ids.length));
      onClose();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <BackupDialogFrame
      title="Export accounts"
      description="Saves the selected accounts (with passwords) to a single encrypted file. Use a strong password — without it the backup can't be opened."
      onClose={onClose}
    >
      <div className="backup-dialog-body">
        <div className="field" role="group" aria-labelledby="export-accounts-label">
          <span id="export-accounts-label" className="field-label">
            Accounts
          </span>
          <ul className="export-account-list">
            {accounts.map((a) => (
              <li key={a.id}>
                <label className="export-account">
                  <input type="checkbox" checked={ticked.has(a.id)} onChange={() => toggle(a.id)} />
                  <span className="truncate">
                    {a.email}
                    {a.display_name && <span className="text-muted"> — {a.display_name}</span>}
                  </span>
                </label>
              </li>
            ))}
          </ul>
        </div>
        <PasswordField
          label="Master password"
          name="masterPassword"
          autoFocus
          placeholder="At least 8 characters"
          value={password}
          onChange={setPassword}
        />
        <PasswordField
          label="Confirm password"
          name="confirmPassword"
          placeholder="Type the same password again"
          value={confirmation}
          onChange={setConfirmation}
        />
        <DialogError error={error} />
      </div>
      <DialogActions
        busy={busy}
        backLabel="Cancel"
        onBack={onClose}
        label="Export"
        busyLabel="Encrypting…"
        icon={<Download size={16} aria-hidden="true" />}
        onRun={() => void exportTicked()}
      />
    </BackupDialogFrame>
  );
}

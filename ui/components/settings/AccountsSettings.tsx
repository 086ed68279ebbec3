import { Plus } from "lucide-react";
import { useCallback, useEffect, useState } from "react";

import { useAccountsStore } from "../../lib/accountsStore";
import { errorText } from "../../lib/concurrency";
import { deleteAccount, listAccounts } from "../../lib/data";
import type { AccountRow } from "../../lib/data/records";
import { AccountActionsMenu } from "../accounts/AccountActionsMenu";
import { AccountCard } from "../accounts/AccountCard";
import { AccountEditor } from "../accounts/AccountEditor";
import { AccountsEmptyState } from "../accounts/AccountsEmptyState";
import { ExportAccountsDialog } from "../accounts/ExportAccountsDialog";
import { ImportAccountsDialog } from "../accounts/ImportAccountsDialog";
import { Button } from "../widgets/Button";
import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

export const REMOVE_ACCOUNT_QUESTION =
  "Delete this account from Ostrel? Remote mailbox is untouched.";

const loadStoreAccounts = () => useAccountsStore.getState().loadAccounts();

// The list of accounts, or the editor in its place; every change reloads the list and the
// accounts store, so the sidebar follows.
export function AccountsSettings() {
  const [view, setView] = useState<"list" | "form">("list");
  const [editing, setEditing] = useState<AccountRow | null>(null);
  const [accounts, setAccounts] = useState<AccountRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [exportOpen, setExportOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);

  const reload = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      setAccounts(await listAccounts());
    } catch (e) {
      setError(errorText(e));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const openForm = (account: AccountRow | null) => {
    setEditing(account);
    setView("form");
  };
  const backToList = () => {
    setEditing(null);
    setView("list");
  };

  const remove = async (id: number) => {
    if (!window.confirm(REMOVE_ACCOUNT_QUESTION)) return;
    try {
      await deleteAccount(id);
      await reload();
      await loadStoreAccounts();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const afterChange = async () => {
    await reload();
    await loadStoreAccounts();
  };

  if (view === "form") {
    return (
      <div className="accounts-settings">
        {editing ? (
          <SettingsSectionHeader
            title="Edit account"
            description="Passwords are pre-filled from the database. Change only what you need."
          />
        ) : (
          <SettingsSectionHeader
            title="Add account"
            description="Fill in IMAP for receiving, and SMTP or Resend for sending."
          />
        )}
        <AccountEditor
          key={editing?.id ?? "new"}
          editing={editing}
          onCancel={backToList}
          onSaved={() => void afterChange().then(backToList)}
        />
      </div>
    );
  }

  return (
    <div className="accounts-settings">
      <div className="accounts-header">
        <SettingsSectionHeader
          title="Accounts"
          description="Add the IMAP + SMTP or Resend credentials for each of your accounts."
        />
        <div className="accounts-header-actions">
          <AccountActionsMenu
            onImport={() => setImportOpen(true)}
            onExport={() => setExportOpen(true)}
            exportDisabled={accounts.length === 0}
          />
          <Button
            variant="primary"
            className="min-w-180"
            leading={<Plus size={16} aria-hidden="true" />}
            onClick={() => openForm(null)}
          >
            Add account
          </Button>
        </div>
      </div>
      {error && (
        <div className="form-error" role="alert">
          {error}
        </div>
      )}
      {loading ? (
        <p className="text-muted">Loading…</p>
      ) : accounts.length === 0 ? (
        <AccountsEmptyState onAdd={() => openForm(null)} />
      ) : (
        <ul className="account-cards">
          {accounts.map((a) => (
            <AccountCard
              key={a.id}
              account={a}
              onEdit={() => openForm(a)}
              onRemove={() => void remove(a.id)}
            />
          ))}
        </ul>
      )}
      {exportOpen && (
        <ExportAccountsDialog accounts={accounts} onClose={() => setExportOpen(false)} />
      )}
      {importOpen && (
        <ImportAccountsDialog
          existing={accounts}
          onClose={() => setImportOpen(false)}
          onImported={() => void afterChange()}
        />
      )}
    </div>
  );
}

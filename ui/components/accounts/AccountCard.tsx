import { Pencil, Trash2 } from "lucide-react";

import { DEFAULT_ACCOUNT_COLOR } from "../../lib/accountsStore";
import type { AccountRow } from "../../lib/data/records";

// "ann@x.org · IMAP imap.x.org:993 · SMTP smtp.x.org:465", or "… · Resend".
export function accountServersLine(a: AccountRow): string {
  const outgoing =
    a.smtp_mode === "resend" ? " Resend" : ` SMTP ${a.smtp_host ?? ""}:${a.smtp_port ?? ""}`;
  return `${a.email} · IMAP ${a.imap_host}:${a.imap_port} ·${outgoing}`;
}

export interface AccountCardProps {
  account: AccountRow;
  onEdit: () => void;
  onRemove: () => void;
}

export function AccountCard({ account, onEdit, onRemove }: AccountCardProps) {
  return (
    <li className="account-card">
      <span
        className="account-card-dot"
        style={{ backgroundColor: account.color || DEFAULT_ACCOUNT_COLOR }}
        aria-hidden="true"
      />
      <div className="account-card-text">
        <div className="account-card-title truncate">{account.display_name || account.email}</div>
        <div className="account-card-servers truncate">{accountServersLine(account)}</div>
      </div>
      <button
        type="button"
        className="account-card-action"
        aria-label="Edit account"
        title="Edit account"
        onClick={onEdit}
      >
        <Pencil size={15} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="account-card-action is-danger"
        aria-label="Remove account"
        title="Remove account"
        onClick={onRemove}
      >
        <Trash2 size={15} aria-hidden="true" />
      </button>
    </li>
  );
}

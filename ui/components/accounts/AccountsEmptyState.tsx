import { Plus, User } from "lucide-react";

import { Button } from "../widgets/Button";

export function AccountsEmptyState({ onAdd }: { onAdd: () => void }) {
  return (
    <div className="accounts-empty">
      <div className="accounts-empty-icon" aria-hidden="true">
        <User size={22} />
      </div>
      <h3 className="accounts-empty-title">No accounts yet</h3>
      <p className="accounts-empty-text">
        Add your first mailbox to start sending and receiving from Ostrel.
      </p>
      <Button
        variant="primary"
        className="min-w-180"
        leading={<Plus size={16} aria-hidden="true" />}
        onClick={onAdd}
      >
        Add account
      </Button>
    </div>
  );
}

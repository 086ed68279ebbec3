import { useState } from "react";

import type { Folder } from "../../lib/accountsStore";
import { deleteFolderFromSidebar } from "../../lib/sidebarActions";
import { deleteConfirmation } from "../../lib/sidebarFolders";
import { ConfirmDialog } from "../shell/ConfirmDialog";

// While the deletion runs, confirm and cancel do nothing; a failure keeps the dialog open.
export function FolderDeleteDialog({ folder, onClose }: { folder: Folder; onClose: () => void }) {
  const [deleting, setDeleting] = useState(false);
  const { title, message } = deleteConfirmation(folder);
  const confirm = async () => {
    if (deleting) return;
    setDeleting(true);
    const gone = await deleteFolderFromSidebar(folder);
    setDeleting(false);
    if (gone) onClose();
  };
  return (
    <ConfirmDialog
      open
      title={title}
      message={message}
      confirmLabel={deleting ? "Deleting…" : "Delete"}
      danger
      onConfirm={() => void confirm()}
      onCancel={() => {
        if (!deleting) onClose();
      }}
    />
  );
}

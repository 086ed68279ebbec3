// One run of "Index now": fetches the body of every cached message of the active folder that has
// none yet, one at a time, so full-text search covers them.
import { useAccountsStore } from "./accountsStore";
import { listCachedMessages } from "./data";
import { fetchBody } from "./messageBodyStore";
import { toast } from "./toast";

export const INDEX_RUN_LIMIT = 5000;

export interface IndexProgress {
  done: number;
  total: number;
}

// Reports progress before the first fetch and after each one; a failed fetch is recorded in the
// body store and the run goes on. A failed read of the cached messages ends it without a toast.
export async function indexActiveFolderBodies(
  onProgress: (p: IndexProgress | null) => void,
): Promise<void> {
  const { activeAccountId, activeFolderId, folders } = useAccountsStore.getState();
  if (activeAccountId === null || activeFolderId === null) {
    toast.error("No active folder selected");
    return;
  }
  const folder = folders.find((f) => f.id === activeFolderId);
  if (!folder || folder.id <= 0) {
    toast.error("Folder must be synced before indexing");
    return;
  }
  let pending;
  try {
    pending = (await listCachedMessages(folder.id, INDEX_RUN_LIMIT)).filter(
      (m) => m.body_fetched_at === null,
    );
  } catch (error) {
    console.warn("listCachedMessages failed", error);
    return;
  }
  if (pending.length === 0) {
    toast.success("All messages in this folder are already indexed");
    return;
  }
  const total = pending.length;
  onProgress({ done: 0, total });
  try {
    for (let i = 0; i < total; i++) {
      await fetchBody(activeAccountId, folder.path, pending[i].imap_uid);
      onProgress({ done: i + 1, total });
    }
  } finally {
    onProgress(null);
  }
  toast.success(`Indexed ${total} messages`);
}

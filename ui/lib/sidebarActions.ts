// The sidebar's folder operations with their toasts: the store action, then the outcome.
import { useAccountsStore, type Folder } from "./accountsStore";
import { errorText } from "./concurrency";
import { renamedPath } from "./sidebarFolders";
import { toast } from "./toast";

const store = () => useAccountsStore.getState();

// Nothing for a blank name or without an account.
export async function createFolderFromSidebar(
  accountId: number | null,
  text: string,
): Promise<void> {
  const name = text.trim();
  if (name === "" || accountId === null) return;
  try {
    await store().createFolder(accountId, name);
    toast.success(`Folder ${name} created`);
  } catch (error) {
    toast.error(`Create failed: ${errorText(error)}`);
  }
}

// Nothing for a blank or unchanged name; the folder keeps its parent.
export async function renameFolderFromSidebar(folder: Folder, text: string): Promise<void> {
  const toPath = renamedPath(folder, text);
  if (toPath === null) return;
  try {
    await store().renameFolder(folder.accountId, folder.path, toPath);
    toast.success(`Renamed to ${text.trim()}`);
  } catch (error) {
    toast.error(`Rename failed: ${errorText(error)}`);
  }
}

// Answers whether the folder is gone, so the confirmation can stay open after a failure.
export async function deleteFolderFromSidebar(folder: Folder): Promise<boolean> {
  try {
    await store().deleteFolder(folder.accountId, folder.path);
    toast.success(`Deleted ${folder.name}`);
    return true;
  } catch (error) {
    toast.error(`Delete failed: ${errorText(error)}`);
    return false;
  }
}

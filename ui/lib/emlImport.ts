// Appends .eml files chosen by the user to the active folder, one after another.
import { api } from "./api";
import { imapConfigForAccount, useAccountsStore } from "./accountsStore";
import { failureText, importedText } from "./listMenus";
import { fetchFolder } from "./mailStore";
import { dialog } from "./shellPlugins";
import { toast } from "./toast";

let running = false;

function chosenPaths(answer: string | string[] | null): string[] {
  if (answer === null) return [];
  return Array.isArray(answer) ? answer : [answer];
}

// `onImporting` hears true once files are chosen and false when the import ends, whatever the
// outcome. Never fails: the outcome is a toast. The first failure ends the import; files
// imported before it stay.
export async function importEmlFiles(onImporting: (on: boolean) => void = () => {}) {
  const { activeAccountId, activeFolderId, folders } = useAccountsStore.getState();
  const folder = folders.find((f) => f.id === activeFolderId);
  if (activeAccountId === null || !folder || running) return;
  let paths: string[];
  try {
    paths = chosenPaths(
      await dialog.open({ multiple: true, filters: [{ name: "Email", extensions: ["eml"] }] }),
    );
  } catch (error) {
    toast.error(`Import failed: ${failureText(error)}`);
    return;
  }
  if (paths.length === 0 || running) return;
  running = true;
  onImporting(true);
  try {
    const config = await imapConfigForAccount(activeAccountId);
    for (const filePath of paths) await api.imapImportEml(config, folder.path, filePath);
    toast.success(importedText(paths.length));
    void fetchFolder(activeAccountId, folder.path, folder.id, { silent: true });
  } catch (error) {
    toast.error(`Import failed: ${failureText(error)}`);
  } finally {
    running = false;
    onImporting(false);
  }
}

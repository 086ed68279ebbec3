import { FolderPlus, Mail, PenLine, Plus, Star } from "lucide-react";
import { useState } from "react";

import { useAccountsStore, type Folder } from "../../lib/accountsStore";
import { joinClassNames } from "../../lib/classNames";
import { useComposeStore } from "../../lib/composeStore";
import { settingsStore } from "../../lib/settingsStore";
import { createFolderFromSidebar, renameFolderFromSidebar } from "../../lib/sidebarActions";
import { folderIconFor, shownAccount, shownFolders } from "../../lib/sidebarFolders";
import { FolderContextMenu, type FolderMenuState } from "./FolderContextMenu";
import { FolderDeleteDialog } from "./FolderDeleteDialog";
import { FolderIcon } from "./FolderIcon";
import { InlineNameInput } from "./InlineNameInput";
import { SidebarAccounts } from "./SidebarAccounts";
import { SidebarBottomBar } from "./SidebarBottomBar";
import { SidebarNavItem } from "./SidebarNavItem";

// The left column: compose, the starred view and the shown account's folders, the accounts,
// and the bottom bar. Owns no data; its menus and fields are gone when it unmounts.
export function Sidebar() {
  const accounts = useAccountsStore((s) => s.accounts);
  const folders = useAccountsStore((s) => s.folders);
  const activeAccountId = useAccountsStore((s) => s.activeAccountId);
  const collapsed = settingsStore((s) => s.sidebarCollapsed);
  const openSettings = settingsStore((s) => s.openSettings);
  const openCompose = useComposeStore((s) => s.openCompose);
  const composeAvailable = useComposeStore((s) => s.available);

  const [menu, setMenu] = useState<FolderMenuState | null>(null);
  const [renamingId, setRenamingId] = useState<number | null>(null);
  const [pendingDelete, setPendingDelete] = useState<Folder | null>(null);

  const account = shownAccount(accounts, activeAccountId);
  return (
    <nav
      className={joinClassNames("pane-sidebar sidebar", collapsed && "is-collapsed")}
      aria-label="Navigation"
    >
      <div className="sidebar-top">
        <button
          type="button"
          className="sidebar-compose glass glass-tint glass-btn"
          disabled={!account || !composeAvailable}
          aria-label="Compose"
          title={collapsed ? "Compose" : undefined}
          onClick={() => openCompose(account?.signatureHtml ?? null)}
        >
          <PenLine size={15} aria-hidden="true" />
          {!collapsed && <span>Compose</span>}
        </button>
      </div>

      <div className="sidebar-scroll">
        {account ? (
          <>
            {!collapsed && <div className="sidebar-section-label">Mailboxes</div>}
            <StarredItem collapsed={collapsed} />
            {shownFolders(folders, account).map((folder) => (
              <FolderRow
                key={folder.id}
                folder={folder}
                collapsed={collapsed}
                renaming={renamingId === folder.id}
                onRenameDone={() => setRenamingId(null)}
                onMenu={setMenu}
              />
            ))}
            {!collapsed && <NewFolderField accountId={account.id} />}
            {!collapsed && <div className="sidebar-section-label">Accounts</div>}
            <SidebarAccounts collapsed={collapsed} />
            {!collapsed && (
              <button type="button" className="sidebar-plain-button" onClick={openSettings}>
                <Plus size={15} aria-hidden="true" />
                Add account
              </button>
            )}
          </>
        ) : (
          !collapsed && <EmptyState onAdd={openSettings} />
        )}
      </div>

      <SidebarBottomBar collapsed={collapsed} />

      {menu && (
        <FolderContextMenu
          state={menu}
          onClose={() => setMenu(null)}
          onRequestRename={(folder) => setRenamingId(folder.id)}
          onRequestDelete={setPendingDelete}
        />
      )}
      {pendingDelete && (
        <FolderDeleteDialog folder={pendingDelete} onClose={() => setPendingDelete(null)} />
      )}
    </nav>
  );
}

function StarredItem({ collapsed }: { collapsed: boolean }) {
  const starredView = settingsStore((s) => s.starredView);
  const setStarredView = settingsStore((s) => s.setStarredView);
  return (
    <SidebarNavItem
      icon={<Star size={15} aria-hidden="true" fill={starredView ? "currentColor" : "none"} />}
      label="Starred"
      active={starredView}
      collapsed={collapsed}
      onClick={() => setStarredView(!starredView)}
    />
  );
}

interface FolderRowProps {
  folder: Folder;
  collapsed: boolean;
  renaming: boolean;
  onRenameDone: () => void;
  onMenu: (menu: FolderMenuState) => void;
}

function FolderRow({ folder, collapsed, renaming, onRenameDone, onMenu }: FolderRowProps) {
  const active = useAccountsStore((s) => s.activeFolderId === folder.id);
  const setActiveFolder = useAccountsStore((s) => s.setActiveFolder);
  const starredView = settingsStore((s) => s.starredView);
  const setStarredView = settingsStore((s) => s.setStarredView);
  const icon = <FolderIcon icon={folderIconFor(folder)} />;

  if (renaming && !collapsed) {
    return (
      <InlineNameInput
        icon={icon}
        initialValue={folder.name}
        onSubmit={(text) => {
          onRenameDone();
          void renameFolderFromSidebar(folder, text);
        }}
        onCancel={onRenameDone}
      />
    );
  }
  return (
    <SidebarNavItem
      icon={icon}
      label={folder.name}
      badge={folder.unreadCount > 0 ? folder.unreadCount : undefined}
      active={active && !starredView}
      collapsed={collapsed}
      onClick={() => {
        setStarredView(false);
        setActiveFolder(folder.id);
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        onMenu({ folder, x: e.clientX, y: e.clientY });
      }}
    />
  );
}

function NewFolderField({ accountId }: { accountId: number }) {
  const [open, setOpen] = useState(false);
  if (!open) {
    return (
      <button type="button" className="sidebar-plain-button" onClick={() => setOpen(true)}>
        <FolderPlus size={15} aria-hidden="true" />
        New folder
      </button>
    );
  }
  return (
    <InlineNameInput
      icon={<FolderPlus size={15} aria-hidden="true" />}
      initialValue=""
      placeholder="Folder name"
      onSubmit={(text) => {
        setOpen(false);
        void createFolderFromSidebar(accountId, text);
      }}
      onCancel={() => setOpen(false)}
    />
  );
}

function EmptyState({ onAdd }: { onAdd: () => void }) {
  return (
    <div className="sidebar-empty">
      <div className="sidebar-empty-icon">
        <Mail size={20} aria-hidden="true" />
      </div>
      <div className="sidebar-empty-title">No accounts</div>
      <div className="sidebar-empty-text">Add a mailbox to start using Ostrel.</div>
      <button type="button" className="sidebar-empty-add" onClick={onAdd}>
        Add account
      </button>
    </div>
  );
}

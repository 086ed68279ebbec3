// The accounts and their folders on screen, with the account and folder the user is looking at.
// Fills itself from the local store first, then from each account's server listing.
import { create } from "zustand";

import { api, type FolderInfo, type ImapConfig } from "./api";
import { errorText, runWithConcurrency } from "./concurrency";
import {
  getAccount,
  listAccounts,
  listFolders,
  loadAccountSecrets,
  pruneFolders,
  saveAccountOrder,
  upsertFolder,
} from "./data";
import type { AccountRow, FolderRow } from "./data/records";
import {
  folderDisplayName,
  placeholderFolders,
  sortFolders,
  specialUseOf,
  specialUseOfColumn,
  type Folder,
  type SpecialUse,
} from "./folderNames";
import { logger } from "./logger";

export type { Folder, SpecialUse } from "./folderNames";

export interface Account {
  id: number;
  email: string;
  displayName: string;
  color: string;
  signatureHtml: string | null;
}

export const DEFAULT_ACCOUNT_COLOR = "#5B8DEF";
export const FOLDER_DELETE_COOLDOWN_MS = 60000;
const STATUS_CONCURRENCY = 3;

export interface AccountsState {
  accounts: Account[];
  folders: Folder[];
  activeAccountId: number | null;
  activeFolderId: number | null;
  loadAccounts(): Promise<void>;
  reorderAccounts(fromIndex: number, toIndex: number): Promise<void>;
  loadFoldersFor(accountId: number): Promise<void>;
  createFolder(accountId: number, name: string): Promise<void>;
  renameFolder(accountId: number, fromPath: string, toPath: string): Promise<void>;
  deleteFolder(accountId: number, path: string): Promise<void>;
  adjustFolderUnread(folderId: number, delta: number): void;
  setFolderUnread(folderId: number, count: number): void;
  setAccountSignature(accountId: number, html: string | null): void;
  setActiveAccount(accountId: number): void;
  setActiveFolder(folderId: number | null): void;
}

export const useAccountsStore = create<AccountsState>()((set) => ({
  accounts: [],
  folders: [],
  activeAccountId: null,
  activeFolderId: null,
  loadAccounts,
  reorderAccounts,
  loadFoldersFor,
  createFolder,
  renameFolder,
  deleteFolder,
  adjustFolderUnread: (folderId, delta) => {
    if (delta === 0) return;
    set((s) => ({
      folders: s.folders.map((f) =>
        f.id === folderId ? { ...f, unreadCount: Math.max(0, f.unreadCount + delta) } : f,
      ),
    }));
  },
  setFolderUnread: (folderId, count) =>
    set((s) => ({
      folders: s.folders.map((f) =>
        f.id === folderId ? { ...f, unreadCount: Math.max(0, count) } : f,
      ),
    })),
  setAccountSignature: (accountId, html) =>
    set((s) => ({
      accounts: s.accounts.map((a) => (a.id === accountId ? { ...a, signatureHtml: html } : a)),
    })),
  setActiveAccount: (accountId) =>
    set((s) => ({
      activeAccountId: accountId,
      activeFolderId: inboxOf(s.folders, accountId)?.id ?? null,
    })),
  setActiveFolder: (folderId) => set({ activeFolderId: folderId }),
}));

const state = () => useAccountsStore.getState();

// Keyed by account id, "::" and the mailbox path; lives for the page's life.
const deleteCooldown = new Map<string, number>();
const cooldownKey = (accountId: number, path: string) => `${accountId}::${path}`;

function inCooldown(accountId: number, path: string, now: number): boolean {
  const key = cooldownKey(accountId, path);
  const until = deleteCooldown.get(key);
  if (until === undefined) return false;
  if (until > now) return true;
  deleteCooldown.delete(key);
  return false;
}

// Back to the page's first state: no accounts, no cooldowns (tests).
export function resetAccountsStore(): void {
  deleteCooldown.clear();
  useAccountsStore.setState(useAccountsStore.getInitialState(), true);
}

const inboxOf = (folders: readonly Folder[], accountId: number) =>
  folders.find((f) => f.accountId === accountId && f.specialUse === "inbox");

export function accountFromRow(row: AccountRow): Account {
  return {
    id: row.id,
    email: row.email,
    displayName: row.display_name || row.email,
    color: row.color || DEFAULT_ACCOUNT_COLOR,
    signatureHtml: row.signature_html || null,
  };
}

function folderFromRow(row: FolderRow): Folder {
  return {
    id: row.id,
    accountId: row.account_id,
    name: row.name,
    path: row.path,
    specialUse: specialUseOfColumn(row.special_use),
    unreadCount: Math.max(0, row.unread_count ?? 0),
    delimiter: row.delimiter,
  };
}

// The path of the account's first folder with that special use, or null.
export function specialUsePath(accountId: number, specialUse: SpecialUse): string | null {
  return (
    state().folders.find((f) => f.accountId === accountId && f.specialUse === specialUse)?.path ??
    null
  );
}

export function imapConfigFromAccount(row: AccountRow, password: string): ImapConfig {
  return {
    host: row.imap_host,
    port: row.imap_port,
    username: row.imap_username ?? row.email,
    password,
    security: row.imap_security,
  };
}

// Built just before every IMAP command; nothing is cached.
export async function imapConfigForAccount(accountId: number): Promise<ImapConfig> {
  const row = await getAccount(accountId);
  if (!row) throw new Error(`account ${accountId} not found`);
  return configForRow(row);
}

export async function configForRow(row: AccountRow): Promise<ImapConfig> {
  const { imapPassword } = await loadAccountSecrets(row.id);
  return imapConfigFromAccount(row, imapPassword);
}

async function cachedFoldersOf(accountId: number): Promise<Folder[]> {
  try {
    const rows = await listFolders(accountId);
    return rows.length > 0 ? sortFolders(rows.map(folderFromRow)) : placeholderFolders(accountId);
  } catch {
    return placeholderFolders(accountId);
  }
}

// Returns once the cached picture is set; the listings go on in the background. Never fails.
async function loadAccounts(): Promise<void> {
  try {
    const accounts = (await listAccounts()).map(accountFromRow);
    const folders: Folder[] = [];
    for (const account of accounts) folders.push(...(await cachedFoldersOf(account.id)));
    const previous = state().activeAccountId;
    const activeAccountId = accounts.some((a) => a.id === previous)
      ? previous
      : (accounts[0]?.id ?? null);
    const activeFolderId =
      activeAccountId === null ? null : (inboxOf(folders, activeAccountId)?.id ?? null);
    useAccountsStore.setState({ accounts, folders, activeAccountId, activeFolderId });
    for (const account of accounts) void loadFoldersFor(account.id);
  } catch (error) {
    console.warn("loadAccounts failed", error);
  }
}

async function reorderAccounts(fromIndex: number, toIndex: number): Promise<void> {
  const previous = state().accounts;
  const inside = (i: number) => Number.isInteger(i) && i >= 0 && i < previous.length;
  if (fromIndex === toIndex || !inside(fromIndex) || !inside(toIndex)) return;
  const next = [...previous];
  const [moved] = next.splice(fromIndex, 1);
  next.splice(toIndex, 0, moved);
  useAccountsStore.setState({ accounts: next });
  const ids = next.map((a) => a.id);
  try {
    await saveAccountOrder(ids);
    logger.info(`reorderAccounts ok: ${ids.join(",")}`);
  } catch (error) {
    logger.error("reorderAccounts persist failed:", error);
    useAccountsStore.setState({ accounts: previous });
  }
}

const isSelectable = (info: FolderInfo) => !info.flags.includes("\\NoSelect");

async function storeListedFolder(accountId: number, info: FolderInfo): Promise<Folder | null> {
  const specialUse = specialUseOf(info.path, info.flags, info.delimiter);
  const name = folderDisplayName(info.path, info.delimiter);
  try {
    const id = await upsertFolder({
      accountId,
      path: info.path,
      name,
      delimiter: info.delimiter,
      specialUse: specialUse ?? null,
    });
    return {
      id,
      accountId,
      name,
      path: info.path,
      specialUse,
      unreadCount: 0,
      delimiter: info.delimiter,
    };
  } catch (error) {
    console.warn(`upsertFolder failed for ${info.path}:`, error);
    return null;
  }
}

// The account's folders replaced whole; other accounts' folders are left as they are.
function publishListedFolders(accountId: number, listed: Folder[]): void {
  useAccountsStore.setState((s) => {
    const folders = [...s.folders.filter((f) => f.accountId !== accountId), ...listed];
    if (s.activeAccountId !== accountId) return { folders };
    const activePath = s.folders.find((f) => f.id === s.activeFolderId)?.path;
    const active =
      listed.find((f) => f.path === activePath) ?? inboxOf(listed, accountId) ?? listed[0];
    return { folders, activeFolderId: active?.id ?? null };
  });
}

function refreshUnreadCounts(config: ImapConfig, folders: readonly Folder[]): void {
  void runWithConcurrency(folders, STATUS_CONCURRENCY, async (folder) => {
    const status = await api.imapFolderStatus(config, folder.path);
    state().setFolderUnread(folder.id, status.unseen);
  });
}

// Lists the account's mailboxes and replaces its folders. Never fails. A listing that keeps no
// mailbox at all replaces and prunes nothing: the cached folders (and their messages) stay.
async function loadFoldersFor(accountId: number): Promise<void> {
  try {
    const row = await getAccount(accountId);
    if (!row) return;
    const config = await configForRow(row);
    const listing = await api.imapListFolders(config);
    const now = Date.now();
    const kept = listing.filter(
      (info) => isSelectable(info) && !inCooldown(accountId, info.path, now),
    );
    if (kept.length === 0) {
      console.warn(`loadFoldersFor(${accountId}): empty listing, cached folders kept`);
      return;
    }
    const built: Folder[] = [];
    for (const info of kept) {
      const folder = await storeListedFolder(accountId, info);
      if (folder) built.push(folder);
    }
    pruneFolders(
      accountId,
      kept.map((info) => info.path),
    ).catch(() => {});
    const sorted = sortFolders(built);
    publishListedFolders(accountId, sorted);
    refreshUnreadCounts(config, sorted);
  } catch (error) {
    console.warn(`loadFoldersFor(${accountId}) failed`, error);
  }
}

async function createFolder(accountId: number, name: string): Promise<void> {
  const config = await imapConfigForAccount(accountId);
  await api.imapCreateFolder(config, name);
  await loadFoldersFor(accountId);
}

async function renameFolder(accountId: number, fromPath: string, toPath: string): Promise<void> {
  const config = await imapConfigForAccount(accountId);
  await api.imapRenameFolder(config, fromPath, toPath);
  await loadFoldersFor(accountId);
}

const ALREADY_GONE = /NONEXISTENT|doesn't exist|does not exist/i;

async function deleteFolder(accountId: number, path: string): Promise<void> {
  const config = await imapConfigForAccount(accountId);
  try {
    await api.imapDeleteFolder(config, path);
  } catch (error) {
    if (!ALREADY_GONE.test(errorText(error))) throw error;
  }
  deleteCooldown.set(cooldownKey(accountId, path), Date.now() + FOLDER_DELETE_COOLDOWN_MS);
  useAccountsStore.setState((s) => {
    const removed = s.folders.filter((f) => f.accountId === accountId && f.path === path);
    const folders = s.folders.filter((f) => !removed.includes(f));
    if (!removed.some((f) => f.id === s.activeFolderId)) return { folders };
    return { folders, activeFolderId: inboxOf(folders, accountId)?.id ?? null };
  });
  await loadFoldersFor(accountId);
}

// The accounts and folders on screen. The shell reads this state (layout, unread badge); the
// mailbox store fills it and adds its actions.
import { create } from "zustand";

export interface Account {
  id: number;
  email: string;
  displayName: string;
  color: string;
  signatureHtml: string | null;
}

export interface Folder {
  id: number;
  accountId: number;
  name: string;
  path: string;
  specialUse?: "inbox" | "sent" | "drafts" | "archive" | "spam" | "trash";
  unreadCount: number;
}

interface AccountsState {
  accounts: Account[];
  folders: Folder[];
  activeAccountId: number | null;
  activeFolderId: number | null;
  loadAccounts: () => Promise<void>;
}

export const useAccountsStore = create<AccountsState>(() => ({
  accounts: [],
  folders: [],
  activeAccountId: null,
  activeFolderId: null,
  loadAccounts: async () => {},
}));

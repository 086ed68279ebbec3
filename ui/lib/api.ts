// One method per core command. Each passes its argument object unchanged and resolves with the
// answer or rejects with the core's error text.
import { Channel, invoke } from "./ipc";

export type Security = "ssl" | "starttls" | "none";
export interface ImapConfig {
  host: string;
  port: number;
  username: string;
  password: string;
  security?: Security;
}
export interface SmtpConfig {
  host: string;
  port: number;
  username: string;
  password: string;
  security?: Security;
}
export interface FolderInfo {
  name: string;
  path: string;
  delimiter: string | null;
  flags: string[];
}
export interface FolderStatus {
  unseen: number;
  total: number;
}
export interface MessageSummary {
  uid: number;
  subject: string | null;
  from: string | null;
  to: string[];
  date: number | null;
  snippet: string | null;
  flags: string[];
  hasAttachments: boolean;
  isBulk: boolean;
  isAuto: boolean;
  messageId: string;
  inReplyTo: string;
  references: string[];
}
export interface AttachmentInfo {
  index: number;
  filename: string | null;
  contentType: string;
  size: number;
}
export interface UnsubscribeInfo {
  mailto: string | null;
  http: string | null;
  oneClick: boolean;
}
export interface ParsedMessage {
  uid: number;
  html: string | null;
  text: string | null;
  headers: [string, string][];
  attachments: AttachmentInfo[];
  unsubscribe: UnsubscribeInfo | null;
}
export type FlagMode = "add" | "remove" | "replace";
export interface OutgoingAttachment {
  filename: string;
  path: string;
  contentType?: string;
  dataBase64?: string;
  contentId?: string;
}
export interface OutgoingMessage {
  from?: string;
  to: string[];
  cc: string[];
  bcc: string[];
  subject: string;
  html?: string | null;
  text?: string | null;
  replyTo?: string | null;
  attachments: OutgoingAttachment[];
}
export interface SaveToSent {
  imap: ImapConfig;
  folder: string;
}
export interface SendResult {
  messageId: string | null;
  imapAppended?: boolean;
}
export interface ResendTemplateSummary {
  id: string;
  name: string;
  subject: string | null;
}
export interface UpdaterStatus {
  canInstall: boolean;
  executable: string;
  blockedReason: string | null;
}
export interface UpdateProgress {
  phase: "downloading" | "verifying" | "staging";
  received: number;
  total: number | null;
}

export const api = {
  ping: () => invoke<string>("ping"),
  imapTestConnection: (config: ImapConfig) => invoke<null>("imap_test_connection", { config }),
  imapListFolders: (config: ImapConfig) => invoke<FolderInfo[]>("imap_list_folders", { config }),
  imapFolderStatus: (config: ImapConfig, folder: string) =>
    invoke<FolderStatus>("imap_folder_status", { config, folder }),
  imapFetchMessages: (config: ImapConfig, folder: string, limit: number, offset = 0) =>
    invoke<MessageSummary[]>("imap_fetch_messages", { config, folder, limit, offset }),
  imapFetchUnread: (config: ImapConfig, folder: string, limit = 500) =>
    invoke<MessageSummary[]>("imap_fetch_unread", { config, folder, limit }),
  imapFetchMessageBody: (config: ImapConfig, folder: string, uid: number) =>
    invoke<ParsedMessage>("imap_fetch_message_body", { config, folder, uid }),
  imapSaveAttachment: (
    config: ImapConfig,
    folder: string,
    uid: number,
    index: number,
    destPath: string,
  ) => invoke<null>("imap_save_attachment", { config, folder, uid, index, destPath }),
  imapCreateFolder: (config: ImapConfig, name: string) =>
    invoke<null>("imap_create_folder", { config, name }),
  imapRenameFolder: (config: ImapConfig, from: string, to: string) =>
    invoke<null>("imap_rename_folder", { config, from, to }),
  imapDeleteFolder: (config: ImapConfig, path: string) =>
    invoke<null>("imap_delete_folder", { config, path }),
  imapSetFlags: (
    config: ImapConfig,
    folder: string,
    uid: number,
    flags: string[],
    mode: FlagMode,
  ) => invoke<null>("imap_set_flags", { config, folder, uid, flags, mode }),
  imapSetFlagsBulk: (
    config: ImapConfig,
    folder: string,
    uids: number[],
    flags: string[],
    mode: FlagMode,
  ) => invoke<null>("imap_set_flags_bulk", { config, folder, uids, flags, mode }),
  imapMoveUid: (config: ImapConfig, folder: string, destFolder: string, uid: number) =>
    invoke<null>("imap_move_uid", { config, folder, destFolder, uid }),
  smtpTestConnection: (config: SmtpConfig) => invoke<null>("smtp_test_connection", { config }),
  smtpSend: (config: SmtpConfig, message: OutgoingMessage, saveToSent?: SaveToSent | null) =>
    invoke<SendResult>("smtp_send", { config, message, saveToSent: saveToSent ?? null }),
  resendSend: (apiKey: string, message: OutgoingMessage, saveToSent?: SaveToSent | null) =>
    invoke<SendResult>("resend_send", { apiKey, message, saveToSent: saveToSent ?? null }),
  resendSendTemplate: (
    apiKey: string,
    templateId: string,
    from: string,
    to: string[],
    variables: unknown,
  ) => invoke<SendResult>("resend_send_template", { apiKey, templateId, from, to, variables }),
  resendListTemplates: (apiKey: string) =>
    invoke<ResendTemplateSummary[]>("resend_list_templates", { apiKey }),
  unsubscribeOneClick: (url: string) => invoke<null>("unsubscribe_one_click", { url }),
  secretsSave: (key: string, value: string) => invoke<null>("secrets_save", { key, value }),
  secretsLoad: (key: string) => invoke<string | null>("secrets_load", { key }),
  secretsDelete: (key: string) => invoke<null>("secrets_delete", { key }),
  windowSetUnreadBadge: (count: number) => invoke<null>("window_set_unread_badge", { count }),
  appQuit: () => invoke<null>("app_quit"),
  imapIdleStart: (accountId: number, config: ImapConfig, folder: string) =>
    invoke<null>("imap_idle_start", { accountId, config, folder }),
  imapIdleStop: (accountId: number, folder: string) =>
    invoke<null>("imap_idle_stop", { accountId, folder }),
  getDatabaseUrl: () => invoke<string>("get_database_url"),
  backupSeal: (password: string, plaintext: string) =>
    invoke<string>("backup_seal", { password, plaintext }),
  backupUnseal: (password: string, blob: string) =>
    invoke<string>("backup_unseal", { password, blob }),
  backupWriteFile: (path: string, contents: string) =>
    invoke<null>("backup_write_file", { path, contents }),
  backupReadFile: (path: string) => invoke<string>("backup_read_file", { path }),
  getLogsDir: () => invoke<string>("get_logs_dir"),
  updaterStatus: () => invoke<UpdaterStatus>("updater_status"),
  updaterStage: (
    version: string,
    exeUrl: string,
    sigUrl: string,
    onProgress?: (p: UpdateProgress) => void,
  ) => {
    const progress = new Channel<UpdateProgress>(onProgress);
    return invoke<string>("updater_stage", { version, exeUrl, sigUrl, progress }).finally(() =>
      progress.close(),
    );
  },
  updaterApply: (stagedPath: string) => invoke<null>("updater_apply", { stagedPath }),
  logFrontend: (level: string, message: string) => invoke<null>("log_frontend", { level, message }),
  imapSaveRawMessage: (config: ImapConfig, folder: string, uid: number, destPath: string) =>
    invoke<null>("imap_save_raw_message", { config, folder, uid, destPath }),
  imapImportEml: (config: ImapConfig, folder: string, filePath: string) =>
    invoke<null>("imap_import_eml", { config, folder, filePath }),
};

export type Api = typeof api;

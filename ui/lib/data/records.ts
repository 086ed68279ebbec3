// The rows the data layer reads and the records its callers write.
import type { Security } from "../api";

export interface AccountRow {
  id: number;
  email: string;
  display_name: string | null;
  color: string | null;
  imap_host: string;
  imap_port: number;
  imap_security: Security;
  imap_username: string | null;
  smtp_mode: "smtp" | "resend";
  smtp_host: string | null;
  smtp_port: number | null;
  smtp_security: Security | null;
  smtp_username: string | null;
  resend_from_address: string | null;
  signature_html: string | null;
  created_at: number;
}

export interface FolderRow {
  id: number;
  account_id: number;
  path: string;
  name: string;
  delimiter: string | null;
  special_use: string | null;
  uid_validity: number | null;
  last_uid: number | null;
  unread_count: number;
  total_count: number;
}

export interface MessageRow {
  id: number;
  thread_id: number | null;
  account_id: number;
  folder_id: number;
  imap_uid: number;
  message_id_header: string | null;
  in_reply_to: string | null;
  references_header: string | null;
  from_address: string | null;
  to_addresses: string | null;
  cc_addresses: string | null;
  bcc_addresses: string | null;
  subject: string | null;
  snippet: string | null;
  html_body: string | null;
  text_body: string | null;
  received_at: number | null;
  flags: string | null;
  is_unread: number;
  is_starred: number;
  is_important: number;
  has_attachments: number;
  is_bulk: number;
  is_auto: number;
  attachments_json: string | null;
  body_fetched_at: number | null;
}

export interface Draft {
  id: number;
  account_id: number;
  mode: string;
  reply_uid: number | null;
  to_addresses: string | null;
  cc_addresses: string | null;
  bcc_addresses: string | null;
  subject: string | null;
  html_body: string | null;
  text_body: string | null;
  updated_at: number;
}

export interface Contact {
  id: number;
  email: string;
  display_name: string | null;
  interaction_count: number;
  last_interaction_at: number | null;
}

export interface RuleRow {
  id: number;
  account_id: number | null;
  name: string;
  enabled: number;
  sort_order: number;
  conditions_json: string;
  actions_json: string;
  created_at: number;
  updated_at: number;
}

export interface ScheduledSend {
  id: number;
  account_id: number;
  payload_json: string;
  mode: string;
  reply_uid: number | null;
  draft_id: number | null;
  scheduled_at: number;
  created_at: number;
}

export interface ServerSettingsInput {
  host: string;
  port: number;
  security: Security;
  username?: string | null;
  password: string;
}

export interface AccountInput {
  email: string;
  displayName?: string | null;
  color?: string | null;
  imap: ServerSettingsInput;
  sendingMode: "smtp" | "resend";
  smtp?: ServerSettingsInput;
  resend?: { apiKey: string; fromAddress: string };
  signatureHtml?: string | null;
}

export interface FolderInput {
  accountId: number;
  path: string;
  name: string;
  delimiter: string | null;
  specialUse: string | null;
  uidValidity?: number | null;
}

export interface MessageCacheEntry {
  accountId: number;
  folderId: number;
  imapUid: number;
  messageIdHeader?: string | null;
  inReplyTo?: string | null;
  referencesHeader?: string | null;
  fromAddress: string | null;
  toAddresses: string | null;
  ccAddresses?: string | null;
  bccAddresses?: string | null;
  subject: string | null;
  snippet: string | null;
  receivedAt: number | null;
  flags: string[];
  isUnread: boolean;
  isStarred: boolean;
  isImportant: boolean;
  hasAttachments: boolean;
  isBulk: boolean;
  isAuto: boolean;
}

export interface SearchIndexEntry {
  accountId: number;
  folderPath: string;
  imapUid: number;
  subject: string | null;
  fromAddress: string | null;
  toAddresses: string | null;
  snippet: string | null;
  receivedAt: number | null;
}

export interface DraftInput {
  accountId: number;
  mode: string;
  replyUid: number | null;
  to: string;
  cc: string;
  bcc: string;
  subject: string;
  htmlBody: string;
  textBody: string;
}

export interface SentLogEntry {
  accountId: number;
  providerMessageId: string | null;
  mode: string;
  replyUid: number | null;
  fromAddress: string;
  toAddresses: string;
  ccAddresses: string | null;
  bccAddresses: string | null;
  subject: string | null;
  htmlBody: string | null;
  textBody: string | null;
  attachmentsJson: string | null;
  imapAppended: boolean;
  sentAt: number;
}

export interface RuleInput {
  id?: number | null;
  accountId: number | null;
  name: string;
  enabled: boolean;
  sortOrder: number;
  conditionsJson: string;
  actionsJson: string;
}

export interface ScheduledSendInput {
  accountId: number;
  payloadJson: string;
  mode: string;
  replyUid: number | null;
  draftId: number | null;
  scheduledAt: number;
}

export interface AccountSecrets {
  imapPassword: string;
  smtpPassword: string | null;
  resendApiKey: string | null;
}

export interface ParsedAddress {
  name: string | null;
  email: string;
}

// Message bodies, fetched when something needs one: from memory, else the local store, else the
// server. A body fetched from the server is written back to the store and its search index, and
// nothing is ever dropped while the page lives.
import { create } from "zustand";

import { imapConfigForAccount, useAccountsStore } from "./accountsStore";
import { api, type AttachmentInfo, type UnsubscribeInfo } from "./api";
import { failureText } from "./concurrency";
import { getMessageBody, setMessageBody, setSearchIndexBody } from "./data";

export interface MessageBody {
  html: string | null;
  text: string | null;
  attachments: AttachmentInfo[];
  unsubscribe: UnsubscribeInfo | null;
}

export interface MessageBodyState {
  bodies: Record<string, MessageBody>;
  loading: Record<string, boolean>;
  errors: Record<string, string | null>;
}

// Paths may hold any character, so the three parts are joined as a JSON array.
export const bodyKey = (accountId: number, folderPath: string, uid: number) =>
  JSON.stringify([accountId, folderPath, uid]);

export const useMessageBodyStore = create<MessageBodyState>()(() => ({
  bodies: {},
  loading: {},
  errors: {},
}));

export function resetMessageBodyStore(): void {
  useMessageBodyStore.setState(useMessageBodyStore.getInitialState(), true);
}

// Readers of one key; components re-render only when that entry changes.
export const useMessageBody = (accountId: number | null, folderPath: string | null, uid: number) =>
  useMessageBodyStore((s) =>
    accountId === null || folderPath === null
      ? undefined
      : s.bodies[bodyKey(accountId, folderPath, uid)],
  );
export const useBodyLoading = (accountId: number | null, folderPath: string | null, uid: number) =>
  useMessageBodyStore((s) =>
    accountId === null || folderPath === null
      ? false
      : s.loading[bodyKey(accountId, folderPath, uid)] === true,
  );
export const useBodyError = (accountId: number | null, folderPath: string | null, uid: number) =>
  useMessageBodyStore((s) =>
    accountId === null || folderPath === null
      ? null
      : (s.errors[bodyKey(accountId, folderPath, uid)] ?? null),
  );

export function heldBody(accountId: number, folderPath: string, uid: number) {
  return useMessageBodyStore.getState().bodies[bodyKey(accountId, folderPath, uid)];
}

// Placeholder folders (ids of 0 or below) have no rows in the store.
function storedFolderId(accountId: number, folderPath: string): number | null {
  const folder = useAccountsStore
    .getState()
    .folders.find((f) => f.accountId === accountId && f.path === folderPath);
  return folder && folder.id > 0 ? folder.id : null;
}

export function parseAttachmentsJson(json: string | null | undefined): AttachmentInfo[] {
  if (!json) return [];
  try {
    const parsed: unknown = JSON.parse(json);
    return Array.isArray(parsed) ? (parsed as AttachmentInfo[]) : [];
  } catch {
    return [];
  }
}

// \s covers the Unicode spaces, the no-break space among them; references stay as written.
export function searchableText(text: string | null, html: string | null): string {
  if (text) return text;
  if (html === null) return "";
  return html
    .replace(/<[^>]+>/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

function setEntry<K extends keyof MessageBodyState>(
  field: K,
  key: string,
  value: MessageBodyState[K][string],
) {
  useMessageBodyStore.setState((s) => ({ [field]: { ...s[field], [key]: value } }));
}

async function fromLocalStore(folderId: number, uid: number): Promise<MessageBody | null> {
  try {
    const row = await getMessageBody(folderId, uid);
    if (!row) return null;
    return {
      html: row.html,
      text: row.text,
      attachments: parseAttachmentsJson(row.attachments),
      unsubscribe: null,
    };
  } catch (error) {
    console.warn("getMessageBody failed", error);
    return null;
  }
}

function writeBack(
  key: { accountId: number; folderPath: string; uid: number },
  folderId: number | null,
  body: MessageBody,
) {
  if (folderId !== null) {
    const json = body.attachments.length > 0 ? JSON.stringify(body.attachments) : null;
    setMessageBody(folderId, key.uid, body.html, body.text, json).catch((error) =>
      console.warn("setMessageBody failed", error),
    );
  }
  const text = searchableText(body.text, body.html);
  if (text !== "") {
    setSearchIndexBody(key.accountId, key.folderPath, key.uid, text).catch(() => {});
  }
}

// Never fails: the outcome shows in bodies, loading and errors.
export async function fetchBody(accountId: number, folderPath: string, uid: number): Promise<void> {
  const key = bodyKey(accountId, folderPath, uid);
  if (useMessageBodyStore.getState().bodies[key]) return;

  const folderId = storedFolderId(accountId, folderPath);
  if (folderId !== null) {
    const stored = await fromLocalStore(folderId, uid);
    if (stored) {
      setEntry("bodies", key, stored);
      return;
    }
  }

  useMessageBodyStore.setState((s) => ({
    loading: { ...s.loading, [key]: true },
    errors: { ...s.errors, [key]: null },
  }));
  let body: MessageBody;
  try {
    const config = await imapConfigForAccount(accountId);
    const parsed = await api.imapFetchMessageBody(config, folderPath, uid);
    body = {
      html: parsed.html ?? null,
      text: parsed.text ?? null,
      attachments: parsed.attachments ?? [],
      unsubscribe: parsed.unsubscribe ?? null,
    };
    useMessageBodyStore.setState((s) => ({
      bodies: { ...s.bodies, [key]: body },
      loading: { ...s.loading, [key]: false },
    }));
  } catch (error) {
    useMessageBodyStore.setState((s) => ({
      loading: { ...s.loading, [key]: false },
      errors: { ...s.errors, [key]: failureText(error) },
    }));
    return;
  }
  writeBack({ accountId, folderPath, uid }, folderId, body);
}

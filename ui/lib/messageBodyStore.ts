// The fetched message bodies, keyed by account, folder path and UID; a message whose body was
// never fetched has no entry. The reading pane fills it.
import { create } from "zustand";

import type { AttachmentInfo, UnsubscribeInfo } from "./api";

export interface MessageBody {
  html: string | null;
  text: string | null;
  attachments: AttachmentInfo[];
  unsubscribe: UnsubscribeInfo | null;
}

export interface MessageBodyState {
  bodies: Record<string, MessageBody>;
}

// Paths may hold any character, so the three parts are joined as a JSON array.
export const bodyKey = (accountId: number, folderPath: string, uid: number) =>
  JSON.stringify([accountId, folderPath, uid]);

export const useMessageBodyStore = create<MessageBodyState>()(() => ({ bodies: {} }));

export function heldBody(accountId: number, folderPath: string, uid: number) {
  return useMessageBodyStore.getState().bodies[bodyKey(accountId, folderPath, uid)];
}

// A conversation record for view tests; the fields that matter are passed in.
import type { Thread } from "../threading";

export const testThread = (id: number, over: Partial<Thread> = {}): Thread => ({
  id,
  memberUids: [id],
  accountId: 1,
  folderId: 11,
  subject: `s${id}`,
  snippet: "",
  participants: [],
  messageCount: 1,
  hasUnread: false,
  isPinned: false,
  isImportant: false,
  hasAttachments: false,
  lastMessageAt: 1000 - id,
  category: "people",
  ...over,
});

// A message summary as the list fetch answers it: unread, dated by its UID, its own thread.
import type { MessageSummary } from "../api";

export const summary = (uid: number, over: Partial<MessageSummary> = {}): MessageSummary => ({
  uid,
  subject: `Subject ${uid}`,
  from: `Sender ${uid} <s${uid}@x.test>`,
  to: ["me@x.test"],
  date: 1_700_000_000 + uid,
  snippet: null,
  flags: [],
  hasAttachments: false,
  isBulk: false,
  isAuto: false,
  messageId: `m${uid}@x.test`,
  inReplyTo: "",
  references: [],
  ...over,
});

// Reply, reply all and forward from a conversation on screen: quote the newest body when it is
// held (the compose window falls back to the snippet) and sign with the account's signature.
import { useAccountsStore } from "./accountsStore";
import { useComposeStore } from "./composeStore";
import { heldBody } from "./messageBodyStore";
import type { Thread } from "./threading";

export type ReplyMode = "reply" | "replyAll" | "forward";

export function openReplyFor(mode: ReplyMode, thread: Thread, folderPath: string | null): void {
  const account = useAccountsStore.getState().accounts.find((a) => a.id === thread.accountId);
  const body = folderPath === null ? undefined : heldBody(thread.accountId, folderPath, thread.id);
  const html = body?.html ?? null;
  const text = body?.text ?? null;
  const signature = account?.signatureHtml ?? null;
  const compose = useComposeStore.getState();
  if (mode === "reply") compose.openReply(thread, html, text, signature);
  else if (mode === "forward") compose.openForward(thread, html, text, signature);
  else if (account) compose.openReplyAll(thread, html, text, account.email, signature);
}

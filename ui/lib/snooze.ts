// Snoozing hides a conversation behind a keyword until its time; the checker takes expired
// keywords off the inboxes' cached mail so it shows again with the next fetch.
import { api } from "./api";
import { configForRow, useAccountsStore } from "./accountsStore";
import { errorText } from "./concurrency";
import {
  findThread,
  members,
  removeThreads,
  restoreThread,
  threadLocation,
} from "./conversationActions";
import { getAccount, listCachedMessages, setMessageFlags } from "./data";
import type { MessageRow } from "./data/records";
import { isSnoozeKeyword, latestSnoozeUntil, snoozeKeyword } from "./keywords";
import { parseFlagsJson } from "./threading";
import { toast } from "./toast";

const CHECKED_ROWS = 500;

// The time is not checked; the cache learns the keyword with the next fetch of the message.
export async function snoozeThread(id: number, untilUnix: number): Promise<void> {
  const t = findThread(id);
  if (!t) return;
  const keyword = snoozeKeyword(untilUnix);
  removeThreads([id]);
  try {
    const { config, path } = await threadLocation(t);
    await api.imapSetFlagsBulk(config, path, members(t), [keyword], "add");
    toast.success("Snoozed");
  } catch (error) {
    restoreThread(t);
    console.warn("snoozeThread failed:", error);
    toast.error(`Snooze failed: ${errorText(error)}`);
    throw error;
  }
}

async function wakeRow(accountId: number, folderId: number, path: string, row: MessageRow) {
  const flags = parseFlagsJson(row.flags);
  const latest = latestSnoozeUntil(flags);
  if (latest === null || latest * 1000 > Date.now()) return;
  try {
    const account = await getAccount(accountId);
    if (!account) return;
    const config = await configForRow(account);
    await api.imapSetFlagsBulk(
      config,
      path,
      [row.imap_uid],
      flags.filter(isSnoozeKeyword),
      "remove",
    );
  } catch (error) {
    console.warn("snooze checker: IMAP unset failed", error);
    return;
  }
  try {
    await setMessageFlags(
      folderId,
      row.imap_uid,
      flags.filter((f) => !isSnoozeKeyword(f)),
    );
  } catch (error) {
    console.warn("snooze checker: local flag clear failed", error);
  }
}

// One pass over the inboxes' newest cached rows, one row after another. Never fails.
export async function snoozeCheckerTick(isStopped: () => boolean = () => false): Promise<void> {
  if (isStopped()) return;
  try {
    const inboxes = useAccountsStore
      .getState()
      .folders.filter((f) => f.id > 0 && f.specialUse === "inbox");
    for (const inbox of inboxes) {
      const rows = await listCachedMessages(inbox.id, CHECKED_ROWS);
      for (const row of rows) await wakeRow(inbox.accountId, inbox.id, inbox.path, row);
    }
  } catch (error) {
    console.warn("snooze checker tick failed", error);
  }
}

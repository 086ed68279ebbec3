// Sends the matching rules' actions to the server for newly arrived messages of one folder, one
// message after another. Nothing reaches the user; effects show with the next fetch.
import { api, type ImapConfig, type MessageSummary } from "./api";
import { imapConfigForAccount, specialUsePath } from "./accountsStore";
import {
  deleteCachedMessage,
  listRules,
  setMessageFlagColumns,
  type FlagColumnChanges,
} from "./data";
import { IMPORTANT_KEYWORD } from "./keywords";
import { ruleFromRow, ruleMatches, type Rule, type RuleAction } from "./rules/rules";

const FLAG_ACTIONS: Record<string, { flag: string; column: FlagColumnChanges }> = {
  mark_read: { flag: "\\Seen", column: { isUnread: false } },
  star: { flag: "\\Flagged", column: { isStarred: true } },
  important: { flag: IMPORTANT_KEYWORD, column: { isImportant: true } },
};

// Performs one action; answers true when it moved the message away, ending its rules.
export async function applyRuleAction(
  config: ImapConfig,
  folderPath: string,
  folderId: number,
  accountId: number,
  uid: number,
  action: RuleAction,
): Promise<boolean> {
  const flagAction = FLAG_ACTIONS[action.type];
  if (flagAction) {
    await api.imapSetFlags(config, folderPath, uid, [flagAction.flag], "add");
    setMessageFlagColumns(folderId, uid, flagAction.column).catch(() => {});
    return false;
  }
  let destination: string;
  if (action.type === "move_to") destination = action.folderPath ?? "";
  else if (action.type === "trash") destination = specialUsePath(accountId, "trash") ?? "Trash";
  else return false;
  await api.imapMoveUid(config, folderPath, destination, uid);
  deleteCachedMessage(folderId, uid).catch(() => {});
  return true;
}

async function rulesFor(accountId: number): Promise<Rule[]> {
  try {
    return (await listRules(accountId)).map(ruleFromRow);
  } catch {
    return [];
  }
}

export async function runRulesOnNewMail(
  accountId: number,
  folderId: number,
  folderPath: string,
  messages: readonly MessageSummary[],
): Promise<void> {
  const rules = await rulesFor(accountId);
  if (rules.length === 0) return;
  let config: ImapConfig;
  try {
    config = await imapConfigForAccount(accountId);
  } catch {
    return;
  }
  for (const message of messages) {
    for (const rule of rules) {
      if (!ruleMatches(message, rule)) continue;
      if (await runActions(rule, config, folderPath, folderId, accountId, message.uid)) break;
    }
  }
}

// Answers whether an action moved the message away.
async function runActions(
  rule: Rule,
  config: ImapConfig,
  folderPath: string,
  folderId: number,
  accountId: number,
  uid: number,
): Promise<boolean> {
  for (const action of rule.actions) {
    try {
      if (await applyRuleAction(config, folderPath, folderId, accountId, uid, action)) return true;
    } catch (error) {
      console.warn(`rule "${rule.name}" action failed:`, error);
    }
  }
  return false;
}

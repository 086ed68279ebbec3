// The rule editor's working copy and the texts of the rules list. Pure.
import type { AccountRow, RuleInput, RuleRow } from "../data/records";
import { parseJsonList, type RuleAction, type RuleCondition } from "./rules";

export interface RuleDraft {
  id: number | null;
  name: string;
  accountId: number | null;
  enabled: boolean;
  conditions: RuleCondition[];
  actions: RuleAction[];
}

// A new condition matches every message until its value is typed.
export const newCondition = (): RuleCondition => ({ field: "from", op: "contains", value: "" });
export const newAction = (): RuleAction => ({ type: "mark_read" });

export function newRuleDraft(): RuleDraft {
  return {
    id: null,
    name: "",
    accountId: null,
    enabled: true,
    conditions: [newCondition()],
    actions: [newAction()],
  };
}

export function ruleDraftFromRow(row: RuleRow): RuleDraft {
  return {
    id: row.id,
    name: row.name,
    accountId: row.account_id,
    enabled: row.enabled === 1,
    conditions: parseJsonList<RuleCondition>(row.conditions_json),
    actions: parseJsonList<RuleAction>(row.actions_json),
  };
}

// Only "move_to" carries a destination; switching away drops it.
export function actionOfType(type: string): RuleAction {
  return type === "move_to" ? { type, folderPath: "" } : { type };
}

// The first reason the draft cannot be saved, or null.
export function ruleDraftProblem(draft: RuleDraft): string | null {
  if (draft.name.trim() === "") return "Rule name is required";
  if (draft.conditions.length === 0) return "At least one condition is required";
  if (draft.actions.length === 0) return "At least one action is required";
  return null;
}

// Every save writes sort order 0, so rules run in the order they were created.
export function ruleInputFromDraft(draft: RuleDraft): RuleInput {
  return {
    id: draft.id,
    accountId: draft.accountId,
    name: draft.name.trim(),
    enabled: draft.enabled,
    sortOrder: 0,
    conditionsJson: JSON.stringify(draft.conditions),
    actionsJson: JSON.stringify(draft.actions),
  };
}

const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function ruleAccountLabel(accountId: number | null, accounts: AccountRow[]): string {
  if (accountId === null) return "All accounts";
  return accounts.find((a) => a.id === accountId)?.email ?? `Account #${accountId}`;
}

// The second line of a rule in the list: account, conditions and actions.
export function ruleSummary(row: RuleRow, accounts: AccountRow[]): string {
  return [
    ruleAccountLabel(row.account_id, accounts),
    counted(parseJsonList(row.conditions_json).length, "condition"),
    counted(parseJsonList(row.actions_json).length, "action"),
  ].join(" · ");
}

export const CONDITION_FIELDS = [
  { value: "from", label: "From" },
  { value: "to", label: "To" },
  { value: "subject", label: "Subject" },
  { value: "hasAttachment", label: "Has attachment" },
  { value: "isBulk", label: "Is newsletter" },
];

export const CONDITION_OPS = [
  { value: "contains", label: "contains" },
  { value: "equals", label: "equals" },
  { value: "regex", label: "matches regex" },
  { value: "is", label: "is" },
];

export const ACTION_TYPES = [
  { value: "move_to", label: "Move to folder" },
  { value: "mark_read", label: "Mark as read" },
  { value: "star", label: "Star" },
  { value: "important", label: "Mark important" },
  { value: "trash", label: "Move to Trash" },
];

export const isBooleanField = (field: string) => field === "hasAttachment" || field === "isBulk";

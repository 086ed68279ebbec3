// Rules as stored, and whether a new message matches one. Pure: the runner that sends the
// actions to the server lives beside the mail store.
import type { MessageSummary } from "../api";
import type { RuleRow } from "../data/records";

export interface RuleCondition {
  field: string;
  op: string;
  value: string | boolean;
}

// "move_to" (with folderPath), "mark_read", "star", "important" or "trash"; other types do nothing.
export interface RuleAction {
  type: string;
  folderPath?: string;
}

export interface Rule {
  id: number;
  accountId: number | null;
  name: string;
  enabled: boolean;
  sortOrder: number;
  conditions: RuleCondition[];
  actions: RuleAction[];
}

// Text that is not valid JSON, or not a list, gives an empty list.
export function parseJsonList<T>(text: string | null | undefined): T[] {
  if (!text) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  } catch {
    return [];
  }
}

export function ruleFromRow(row: RuleRow): Rule {
  return {
    id: row.id,
    accountId: row.account_id,
    name: row.name,
    enabled: row.enabled === 1,
    sortOrder: row.sort_order,
    conditions: parseJsonList<RuleCondition>(row.conditions_json),
    actions: parseJsonList<RuleAction>(row.actions_json),
  };
}

type FieldValue = string | boolean | undefined;

export function conditionFieldValue(message: MessageSummary, field: string): FieldValue {
  switch (field) {
    case "from":
      return (message.from ?? "").toLowerCase();
    case "to":
      return message.to.join(", ").toLowerCase();
    case "subject":
      return (message.subject ?? "").toLowerCase();
    case "hasAttachment":
      return message.hasAttachments;
    case "isBulk":
      return message.isBulk;
    default:
      return undefined;
  }
}

function regexFinds(pattern: string, text: string): boolean {
  try {
    return new RegExp(pattern, "i").test(text);
  } catch {
    return false;
  }
}

// The editor stores values as typed text: "true" stands for the boolean; any other text for none.
const asBoolean = (value: string | boolean) => (value === "true" ? true : value);

export function conditionHolds(message: MessageSummary, condition: RuleCondition): boolean {
  const actual = conditionFieldValue(message, condition.field);
  const wanted = condition.value;
  if (actual === undefined) return false;
  const bothTexts = typeof actual === "string" && typeof wanted === "string";
  switch (condition.op) {
    case "contains":
      return bothTexts && (actual as string).includes((wanted as string).toLowerCase());
    case "equals":
      return bothTexts && actual === (wanted as string).toLowerCase();
    case "regex":
      return bothTexts && regexFinds(wanted as string, actual as string);
    case "is":
      if (typeof actual === "boolean") return actual === asBoolean(wanted);
      return typeof wanted === "string" && wanted === actual;
    default:
      return false;
  }
}

export function ruleMatches(message: MessageSummary, rule: Rule): boolean {
  return (
    rule.enabled &&
    rule.conditions.length > 0 &&
    rule.conditions.every((c) => conditionHolds(message, c))
  );
}

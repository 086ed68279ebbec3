// Statements on `rules`.
import { openDatabase } from "../db";
import type { RuleInput, RuleRow } from "./records";

// For an account: its rules and the rules for every account, in one order.
export async function listRules(accountId?: number | null): Promise<RuleRow[]> {
  const db = await openDatabase();
  if (accountId === null || accountId === undefined) {
    return db.select<RuleRow>("SELECT * FROM rules ORDER BY sort_order ASC, id ASC");
  }
  return db.select<RuleRow>(
    "SELECT * FROM rules WHERE account_id = $1 OR account_id IS NULL ORDER BY sort_order ASC, id ASC",
    [accountId],
  );
}

// Updates the rule with the given id (a missing one changes nothing) or inserts a new one.
export async function saveRule(rule: RuleInput): Promise<number> {
  const db = await openDatabase();
  const values = [
    rule.accountId,
    rule.name,
    rule.enabled,
    rule.sortOrder,
    rule.conditionsJson,
    rule.actionsJson,
  ];
  if (rule.id !== null && rule.id !== undefined) {
    await db.execute(
      "UPDATE rules SET account_id = $1, name = $2, enabled = $3, sort_order = $4, " +
        "conditions_json = $5, actions_json = $6, updated_at = unixepoch() WHERE id = $7",
      [...values, rule.id],
    );
    return rule.id;
  }
  const result = await db.execute(
    "INSERT INTO rules (account_id, name, enabled, sort_order, conditions_json, actions_json) " +
      "VALUES ($1, $2, $3, $4, $5, $6)",
    values,
  );
  return Number(result.lastInsertId);
}

export async function deleteRule(id: number): Promise<void> {
  const db = await openDatabase();
  await db.execute("DELETE FROM rules WHERE id = $1", [id]);
}

import { describe, expect, it } from "vitest";

import type { AccountRow, RuleRow } from "../data/records";
import {
  actionOfType,
  newRuleDraft,
  ruleDraftFromRow,
  ruleDraftProblem,
  ruleInputFromDraft,
  ruleSummary,
} from "./ruleDraft";

const row = (over: Partial<RuleRow> = {}): RuleRow => ({
  id: 7,
  account_id: null,
  name: "Receipts",
  enabled: 1,
  sort_order: 3,
  conditions_json: "[]",
  actions_json: "[]",
  created_at: 0,
  updated_at: 0,
  ...over,
});

const accounts = [{ id: 2, email: "me@x.test" }] as AccountRow[];

describe("ruleSummary", () => {
  it.each([
    [
      "singular condition, plural actions",
      row({
        account_id: 2,
        conditions_json: '[{"field":"from","op":"contains","value":""}]',
        actions_json: '[{"type":"star"},{"type":"trash"}]',
      }),
      "me@x.test · 1 condition · 2 actions",
    ],
    ["an account not loaded", row({ account_id: 9 }), "Account #9 · 0 conditions · 0 actions"],
    [
      "columns that are no JSON list",
      row({ conditions_json: "{}", actions_json: "not json" }),
      "All accounts · 0 conditions · 0 actions",
    ],
  ])("%s", (_, r, text) => {
    expect(ruleSummary(r, accounts)).toBe(text);
  });
});

describe("rule drafts", () => {
  it("reads a stored row, an unreadable column giving an empty list", () => {
    expect(ruleDraftFromRow(row({ enabled: 0, account_id: 2, actions_json: "[" }))).toEqual({
      id: 7,
      name: "Receipts",
      accountId: 2,
      enabled: false,
      conditions: [],
      actions: [],
    });
  });

  it("writes the trimmed name, sort order 0 and the lists as JSON", () => {
    expect(ruleInputFromDraft({ ...newRuleDraft(), name: "  All read " })).toEqual({
      id: null,
      accountId: null,
      name: "All read",
      enabled: true,
      sortOrder: 0,
      conditionsJson: '[{"field":"from","op":"contains","value":""}]',
      actionsJson: '[{"type":"mark_read"}]',
    });
  });

  it.each([
    [{ name: "   " }, "Rule name is required"],
    [{ name: "x", conditions: [] }, "At least one condition is required"],
    [{ name: "x", actions: [] }, "At least one action is required"],
    [{ name: "", conditions: [], actions: [] }, "Rule name is required"],
    [{ name: "x" }, null],
  ])("checks %j before saving", (over, problem) => {
    expect(ruleDraftProblem({ ...newRuleDraft(), ...over })).toBe(problem);
  });

  it("gives only a move a destination", () => {
    expect(actionOfType("move_to")).toEqual({ type: "move_to", folderPath: "" });
    expect(actionOfType("star")).toEqual({ type: "star" });
  });
});

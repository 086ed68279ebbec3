import { describe, expect, it } from "vitest";

import type { MessageSummary } from "../api";
import type { RuleRow } from "../data/records";
import { conditionHolds, ruleFromRow, ruleMatches, type RuleCondition } from "./rules";

const message: MessageSummary = {
  uid: 1,
  subject: "Your INVOICE for May",
  from: "Billing <Billing@Shop.test>",
  to: ["Me <me@x.test>", "you@x.test"],
  date: 1,
  snippet: null,
  flags: [],
  hasAttachments: false,
  isBulk: true,
  isAuto: false,
  messageId: "",
  inReplyTo: "",
  references: [],
};

const cond = (field: string, op: string, value: string | boolean): RuleCondition => ({
  field,
  op,
  value,
});

describe("conditionHolds", () => {
  it.each([
    [cond("from", "contains", ""), true],
    [cond("from", "contains", "SHOP.test"), true],
    [cond("from", "contains", "other"), false],
    [cond("to", "contains", "me@x.test>, you"), true],
    [cond("subject", "equals", "your invoice for may"), true],
    [cond("subject", "equals", "invoice"), false],
    [cond("subject", "regex", "invoice|receipt"), true],
    [cond("subject", "regex", "^invoice"), false],
    [cond("subject", "regex", "(unbalanced"), false],
    [cond("from", "is", "billing <billing@shop.test>"), true],
    [cond("from", "is", "Billing <Billing@Shop.test>"), false],
    [cond("isBulk", "is", "true"), true],
    [cond("isBulk", "is", true), true],
    [cond("isBulk", "contains", "true"), false],
    [cond("isBulk", "is", "false"), false],
    [cond("hasAttachment", "is", "true"), false],
    [cond("hasAttachment", "is", false), true],
    [cond("from", "contains", true), false],
    [cond("cc", "contains", ""), false],
    [cond("from", "starts", "billing"), false],
  ])("%j holds: %s", (condition, holds) => {
    expect(conditionHolds(message, condition)).toBe(holds);
  });
});

const ruleRow = (over: Partial<RuleRow> = {}): RuleRow => ({
  id: 1,
  account_id: null,
  name: "r",
  enabled: 1,
  sort_order: 0,
  conditions_json: JSON.stringify([cond("from", "contains", "")]),
  actions_json: JSON.stringify([{ type: "mark_read" }]),
  created_at: 0,
  updated_at: 0,
  ...over,
});

describe("ruleMatches", () => {
  it.each([
    ["an enabled rule whose conditions all hold", ruleRow(), true],
    ["a disabled rule", ruleRow({ enabled: 0 }), false],
    ["a rule without conditions", ruleRow({ conditions_json: "[]" }), false],
    ["a rule with unreadable conditions", ruleRow({ conditions_json: "{" }), false],
    [
      "a rule with one failing condition",
      ruleRow({
        conditions_json: JSON.stringify([cond("from", "contains", ""), cond("to", "equals", "x")]),
      }),
      false,
    ],
  ])("%s: %s", (_name, row, matches) => {
    expect(ruleMatches(message, ruleFromRow(row))).toBe(matches);
  });

  it("reads actions from their JSON column, unreadable text as none", () => {
    expect(ruleFromRow(ruleRow()).actions).toEqual([{ type: "mark_read" }]);
    expect(ruleFromRow(ruleRow({ actions_json: "nope" })).actions).toEqual([]);
  });
});

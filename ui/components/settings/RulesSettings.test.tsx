// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { openDatabase } from "../../lib/db";
import { listRules, saveRule } from "../../lib/data/rules";
import { addAccount, startMailCore, type MailCore } from "../../lib/testing/mailCore";
import { useToastStore } from "../../lib/toastStore";
import { RulesSettings } from "./RulesSettings";

let core: MailCore;
beforeEach(() => {
  core = startMailCore();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  core.close();
});

const settled = () => act(() => new Promise((resolve) => setTimeout(resolve, 10)));
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const errors = () => useToastStore.getState().toasts.map((t) => t.message);
const change = (el: HTMLElement, value: string) => fireEvent.change(el, { target: { value } });

async function renderSection() {
  render(<RulesSettings />);
  await settled();
}

describe("RulesSettings", () => {
  it("saves a new rule with a name only as one that marks every new message read", async () => {
    await renderSection();
    expect(screen.getByText("No rules yet.")).toBeTruthy();
    click("Add rule");
    change(screen.getByLabelText("Name"), "  Read all ");
    click("Save rule");
    await settled();
    expect(await listRules(null)).toMatchObject([
      {
        name: "Read all",
        account_id: null,
        enabled: 1,
        sort_order: 0,
        conditions_json: '[{"field":"from","op":"contains","value":""}]',
        actions_json: '[{"type":"mark_read"}]',
      },
    ]);
    expect(screen.queryByRole("button", { name: "Save rule" })).toBeNull();
    expect(screen.getByText("Read all")).toBeTruthy();
    expect(screen.getByText("All accounts · 1 condition · 1 action")).toBeTruthy();
  });

  it("refuses a draft without name, conditions or actions and keeps it open", async () => {
    await renderSection();
    click("Add rule");
    click("Save rule");
    change(screen.getByLabelText("Name"), "x");
    click("Remove condition");
    click("Save rule");
    click("+ Add condition");
    click("Remove action");
    click("Save rule");
    await settled();
    expect(errors()).toEqual([
      "Rule name is required",
      "At least one condition is required",
      "At least one action is required",
    ]);
    expect(await listRules(null)).toEqual([]);
    expect(screen.getByRole("button", { name: "Save rule" })).toBeTruthy();
  });

  it("edits a stored rule in place, with its account, conditions and a move", async () => {
    const accountId = await addAccount(core, "me@x.test");
    const id = await saveRule({
      accountId: null,
      name: "Old",
      enabled: false,
      sortOrder: 0,
      conditionsJson: '[{"field":"subject","op":"regex","value":"invoice|receipt"}]',
      actionsJson: '[{"type":"star"}]',
    });
    await renderSection();
    expect(screen.getByText("(disabled)")).toBeTruthy();
    click("Edit");
    expect((screen.getByLabelText("Condition value") as HTMLInputElement).value).toBe(
      "invoice|receipt",
    );
    change(screen.getByLabelText("Account"), String(accountId));
    change(screen.getByLabelText("Condition field"), "isBulk");
    expect((screen.getByLabelText("Condition value") as HTMLInputElement).placeholder).toBe("true");
    change(screen.getByLabelText("Action"), "move_to");
    change(screen.getByLabelText("Folder path"), "INBOX.Receipts");
    click("+ Add action");
    fireEvent.click(screen.getByLabelText("Enabled"));
    click("Save rule");
    await settled();
    expect(await listRules(null)).toMatchObject([
      {
        id,
        account_id: accountId,
        enabled: 1,
        conditions_json: '[{"field":"isBulk","op":"regex","value":"invoice|receipt"}]',
        actions_json: '[{"type":"move_to","folderPath":"INBOX.Receipts"},{"type":"mark_read"}]',
      },
    ]);
    expect(screen.getByText("me@x.test · 1 condition · 2 actions")).toBeTruthy();
  });

  it("drops the folder path when a move becomes a star", async () => {
    await renderSection();
    click("Add rule");
    change(screen.getByLabelText("Name"), "r");
    change(screen.getByLabelText("Action"), "move_to");
    change(screen.getByLabelText("Folder path"), "Archive");
    change(screen.getByLabelText("Action"), "star");
    expect(screen.queryByLabelText("Folder path")).toBeNull();
    click("Save rule");
    await settled();
    expect((await listRules(null))[0].actions_json).toBe('[{"type":"star"}]');
  });

  it("keeps the draft and says why when the store refuses the rule", async () => {
    const accountId = await addAccount(core, "gone@x.test");
    await renderSection();
    click("Add rule");
    change(screen.getByLabelText("Name"), "For a deleted account");
    change(screen.getByLabelText("Account"), String(accountId));
    const db = await openDatabase();
    await db.execute("DELETE FROM accounts WHERE id = $1", [accountId]);
    click("Save rule");
    await settled();
    expect(errors()).toEqual([expect.stringMatching(/^Save failed: .*FOREIGN KEY/)]);
    expect(screen.getByRole("button", { name: "Save rule" })).toBeTruthy();
    expect(await listRules(null)).toEqual([]);
  });

  it("deletes a rule only after the confirmation", async () => {
    await saveRule({
      accountId: null,
      name: "Doomed",
      enabled: true,
      sortOrder: 0,
      conditionsJson: "[]",
      actionsJson: "[]",
    });
    await renderSection();
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false);
    click("Delete");
    await settled();
    expect(await listRules(null)).toHaveLength(1);
    confirm.mockReturnValueOnce(true);
    click("Delete");
    await settled();
    expect(confirm).toHaveBeenCalledWith("Delete this rule?");
    expect(await listRules(null)).toEqual([]);
    expect(screen.getByText("No rules yet.")).toBeTruthy();
  });
});

import { useCallback, useEffect, useState } from "react";
import { Plus } from "lucide-react";

import { errorText } from "../../lib/concurrency";
import { listAccounts } from "../../lib/data/accounts";
import type { AccountRow, RuleRow } from "../../lib/data/records";
import { deleteRule, listRules, saveRule } from "../../lib/data/rules";
import {
  newRuleDraft,
  ruleDraftFromRow,
  ruleDraftProblem,
  ruleInputFromDraft,
  ruleSummary,
  type RuleDraft,
} from "../../lib/rules/ruleDraft";
import { toast } from "../../lib/toast";
import { Button } from "../widgets/Button";
import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";
import { RuleEditor } from "./RuleEditor";

interface RuleListItemProps {
  row: RuleRow;
  accounts: AccountRow[];
  onEdit: () => void;
  onDelete: () => void;
}

function RuleListItem({ row, accounts, onEdit, onDelete }: RuleListItemProps) {
  return (
    <li className="rule-item">
      <div className="rule-item-text">
        <div className="rule-item-name">
          {row.name}
          {row.enabled === 0 && <span className="rule-item-disabled">(disabled)</span>}
        </div>
        <div className="rule-item-summary">{ruleSummary(row, accounts)}</div>
      </div>
      <div className="rule-item-buttons">
        <button type="button" className="rule-link" onClick={onEdit}>
          Edit
        </button>
        <button type="button" className="rule-link" onClick={onDelete}>
          Delete
        </button>
      </div>
    </li>
  );
}

export function RulesSettings() {
  const [rules, setRules] = useState<RuleRow[]>([]);
  const [accounts, setAccounts] = useState<AccountRow[]>([]);
  const [draft, setDraft] = useState<RuleDraft | null>(null);

  // A failing read leaves the lists as they were.
  const reload = useCallback(async () => {
    try {
      const [ruleRows, accountRows] = await Promise.all([listRules(null), listAccounts()]);
      setRules(ruleRows);
      setAccounts(accountRows);
    } catch {
      // Keep what is shown.
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const save = async () => {
    if (!draft) return;
    const problem = ruleDraftProblem(draft);
    if (problem) {
      toast.error(problem);
      return;
    }
    try {
      await saveRule(ruleInputFromDraft(draft));
    } catch (error) {
      toast.error(`Save failed: ${errorText(error)}`);
      return;
    }
    setDraft(null);
    await reload();
  };

  const remove = async (id: number) => {
    if (!window.confirm("Delete this rule?")) return;
    try {
      await deleteRule(id);
    } catch (error) {
      toast.error(`Delete failed: ${errorText(error)}`);
    }
    await reload();
  };

  return (
    <>
      <SettingsSectionHeader
        title="Rules"
        description="Run automatic actions on incoming mail. Rules apply to messages newly arrived since the last sync."
      />
      {draft ? (
        <RuleEditor
          draft={draft}
          accounts={accounts}
          onChange={setDraft}
          onCancel={() => setDraft(null)}
          onSave={() => void save()}
        />
      ) : (
        <div className="rules-add">
          <Button
            variant="primary"
            size="sm"
            leading={<Plus size={14} aria-hidden="true" />}
            onClick={() => setDraft(newRuleDraft())}
          >
            Add rule
          </Button>
        </div>
      )}
      {rules.length === 0 ? (
        <p className="rules-empty">No rules yet.</p>
      ) : (
        <ul className="rules-list">
          {rules.map((row) => (
            <RuleListItem
              key={row.id}
              row={row}
              accounts={accounts}
              onEdit={() => setDraft(ruleDraftFromRow(row))}
              onDelete={() => void remove(row.id)}
            />
          ))}
        </ul>
      )}
    </>
  );
}

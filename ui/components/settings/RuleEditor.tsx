import type { AccountRow } from "../../lib/data/records";
import type { RuleAction, RuleCondition } from "../../lib/rules/rules";
import {
  ACTION_TYPES,
  CONDITION_FIELDS,
  CONDITION_OPS,
  actionOfType,
  isBooleanField,
  newAction,
  newCondition,
  type RuleDraft,
} from "../../lib/rules/ruleDraft";
import { Button } from "../widgets/Button";
import { Field } from "../widgets/Field";
import { SelectInput } from "../widgets/SelectInput";
import { TextInput } from "../widgets/TextInput";

export interface RuleEditorProps {
  draft: RuleDraft;
  accounts: AccountRow[];
  onChange: (draft: RuleDraft) => void;
  onCancel: () => void;
  onSave: () => void;
}

const replaced = <T,>(list: T[], index: number, item: T) =>
  list.map((x, i) => (i === index ? item : x));
const without = <T,>(list: T[], index: number) => list.filter((_, i) => i !== index);

function RemoveButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="rule-remove" aria-label={label} onClick={onClick}>
      ×
    </button>
  );
}

function Options({ options }: { options: { value: string; label: string }[] }) {
  return options.map((o) => (
    <option key={o.value} value={o.value}>
      {o.label}
    </option>
  ));
}

export function RuleEditor({ draft, accounts, onChange, onCancel, onSave }: RuleEditorProps) {
  const patch = (over: Partial<RuleDraft>) => onChange({ ...draft, ...over });
  const setCondition = (i: number, over: Partial<RuleCondition>) =>
    patch({ conditions: replaced(draft.conditions, i, { ...draft.conditions[i], ...over }) });
  const setAction = (i: number, action: RuleAction) =>
    patch({ actions: replaced(draft.actions, i, action) });

  return (
    <div className="rule-editor">
      <div className="rule-editor-top">
        <Field label="Name">
          <TextInput
            value={draft.name}
            placeholder="Receipts to a folder"
            spellCheck={false}
            onChange={(e) => patch({ name: e.target.value })}
          />
        </Field>
        <Field label="Account">
          <SelectInput
            value={draft.accountId === null ? "" : String(draft.accountId)}
            onChange={(e) =>
              patch({ accountId: e.target.value === "" ? null : Number(e.target.value) })
            }
          >
            <option value="">All accounts</option>
            {accounts.map((a) => (
              <option key={a.id} value={String(a.id)}>
                {a.email}
              </option>
            ))}
          </SelectInput>
        </Field>
      </div>

      <div className="rule-editor-heading">
        <h3>Conditions (all must match)</h3>
        <button
          type="button"
          className="rule-link"
          onClick={() => patch({ conditions: [...draft.conditions, newCondition()] })}
        >
          + Add condition
        </button>
      </div>
      {draft.conditions.map((c, i) => (
        <div className="rule-line" key={i}>
          <SelectInput
            aria-label="Condition field"
            value={c.field}
            onChange={(e) => setCondition(i, { field: e.target.value })}
          >
            <Options options={CONDITION_FIELDS} />
          </SelectInput>
          <SelectInput
            aria-label="Condition operator"
            value={c.op}
            onChange={(e) => setCondition(i, { op: e.target.value })}
          >
            <Options options={CONDITION_OPS} />
          </SelectInput>
          <TextInput
            aria-label="Condition value"
            className="rule-line-grow"
            value={String(c.value)}
            placeholder={isBooleanField(c.field) ? "true" : "value"}
            spellCheck={false}
            onChange={(e) => setCondition(i, { value: e.target.value })}
          />
          <RemoveButton
            label="Remove condition"
            onClick={() => patch({ conditions: without(draft.conditions, i) })}
          />
        </div>
      ))}

      <div className="rule-editor-heading">
        <h3>Actions</h3>
        <button
          type="button"
          className="rule-link"
          onClick={() => patch({ actions: [...draft.actions, newAction()] })}
        >
          + Add action
        </button>
      </div>
      {draft.actions.map((a, i) => (
        <div className="rule-line" key={i}>
          <SelectInput
            aria-label="Action"
            value={a.type}
            onChange={(e) => setAction(i, actionOfType(e.target.value))}
          >
            <Options options={ACTION_TYPES} />
          </SelectInput>
          {a.type === "move_to" && (
            <TextInput
              aria-label="Folder path"
              className="rule-line-grow"
              value={a.folderPath ?? ""}
              placeholder="folder path (e.g. INBOX.Receipts)"
              spellCheck={false}
              onChange={(e) => setAction(i, { type: "move_to", folderPath: e.target.value })}
            />
          )}
          <RemoveButton
            label="Remove action"
            onClick={() => patch({ actions: without(draft.actions, i) })}
          />
        </div>
      ))}

      <div className="rule-editor-footer">
        <label className="rule-enabled">
          <input
            type="checkbox"
            checked={draft.enabled}
            onChange={(e) => patch({ enabled: e.target.checked })}
          />
          Enabled
        </label>
        <div className="rule-editor-buttons">
          <Button variant="ghost" size="sm" onClick={onCancel}>
            Cancel
          </Button>
          <Button variant="primary" size="sm" onClick={onSave}>
            Save rule
          </Button>
        </div>
      </div>
    </div>
  );
}

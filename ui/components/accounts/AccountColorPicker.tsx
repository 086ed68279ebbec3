import { accountColors } from "../../lib/accountEditorForm";
import { joinClassNames } from "../../lib/classNames";

export interface AccountColorPickerProps {
  value: string;
  onChange: (color: string) => void;
}

// A group of buttons rather than a Field: a label around buttons would pass its clicks to the
// first swatch.
export function AccountColorPicker({ value, onChange }: AccountColorPickerProps) {
  return (
    <div className="field" role="group" aria-labelledby="account-color-label">
      <span id="account-color-label" className="field-label">
        Account color
      </span>
      <div className="color-swatches">
        {accountColors.map((color) => (
          <button
            key={color}
            type="button"
            className={joinClassNames("color-swatch", color === value && "is-selected")}
            style={{ backgroundColor: color }}
            aria-label={`Color ${color}`}
            aria-pressed={color === value}
            onClick={() => onChange(color)}
          />
        ))}
      </div>
      <span className="field-hint">Visible dot in the sidebar to tell accounts apart.</span>
    </div>
  );
}

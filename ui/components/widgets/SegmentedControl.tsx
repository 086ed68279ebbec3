import { useSlidingThumb } from "../../lib/useSlidingThumb";
import { joinClassNames } from "../../lib/classNames";

export interface SegmentedOption {
  value: string;
  label: string;
}

export interface SegmentedControlProps {
  value: string;
  onChange: (value: string) => void;
  options: SegmentedOption[];
}

export function SegmentedControl({ value, onChange, options }: SegmentedControlProps) {
  const { trackRef, thumbStyle } = useSlidingThumb(value);
  return (
    <div ref={trackRef} role="radiogroup" className="segmented glass">
      <span className="glass-thumb" style={thumbStyle} aria-hidden="true" />
      {options.map((option) => {
        const active = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={active}
            data-active={active}
            className={joinClassNames("segmented-option", active && "is-active")}
            onClick={() => onChange(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}

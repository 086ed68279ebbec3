import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";

export interface InlineNameInputProps {
  icon: ReactNode;
  initialValue: string;
  placeholder?: string;
  onSubmit: (text: string) => void;
  onCancel: () => void;
}

// Enter submits, Escape or leaving the field cancels; only the first of them counts, so the
// loss of focus that follows a submit does nothing.
export function InlineNameInput({
  icon,
  initialValue,
  placeholder,
  onSubmit,
  onCancel,
}: InlineNameInputProps) {
  const [text, setText] = useState(initialValue);
  const inputRef = useRef<HTMLInputElement>(null);
  const settled = useRef(false);

  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);

  const settle = (finish: () => void) => {
    if (settled.current) return;
    settled.current = true;
    finish();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      settle(() => onSubmit(text));
    } else if (e.key === "Escape") {
      e.preventDefault();
      settle(onCancel);
    }
  };

  return (
    <div className="inline-name-input">
      <span className="inline-name-icon">{icon}</span>
      <input
        ref={inputRef}
        type="text"
        value={text}
        placeholder={placeholder}
        aria-label={placeholder ?? "Folder name"}
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        onChange={(e) => setText(e.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => settle(onCancel)}
      />
    </div>
  );
}

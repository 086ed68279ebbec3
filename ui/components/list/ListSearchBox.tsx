import { Search, X } from "lucide-react";
import { useRef } from "react";

import { settingsStore } from "../../lib/settingsStore";

// The global shortcuts find the input by this id.
export const LIST_SEARCH_ID = "ostrel-titlebar-search";

export function ListSearchBox() {
  const query = settingsStore((s) => s.listQuery);
  const setListQuery = settingsStore((s) => s.setListQuery);
  const inputRef = useRef<HTMLInputElement>(null);
  return (
    <div
      className={`list-search${query !== "" ? " has-query" : ""}`}
      onClick={() => inputRef.current?.focus()}
    >
      <Search size={15} className="list-search-icon" aria-hidden="true" />
      <input
        ref={inputRef}
        id={LIST_SEARCH_ID}
        type="text"
        className="list-search-input"
        placeholder="Search this folder"
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        value={query}
        onChange={(e) => setListQuery(e.target.value)}
        onKeyDown={(e) => {
          if (e.key !== "Escape") return;
          setListQuery("");
          e.currentTarget.blur();
        }}
      />
      {query !== "" ? (
        <button
          type="button"
          className="list-search-clear"
          title="Clear search"
          aria-label="Clear search"
          onClick={(e) => {
            e.stopPropagation();
            setListQuery("");
            inputRef.current?.focus();
          }}
        >
          <X size={13} aria-hidden="true" />
        </button>
      ) : (
        <kbd className="list-search-hint">Ctrl K</kbd>
      )}
    </div>
  );
}

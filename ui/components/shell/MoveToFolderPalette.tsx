import { Folder } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import { useAccountsStore } from "../../lib/accountsStore";
import { joinClassNames } from "../../lib/classNames";
import { moveToFolder } from "../../lib/conversationActions";
import { useMailStore, type Thread } from "../../lib/mailStore";
import { clampHighlight, filterFolders, moveCandidates, paletteKey } from "../../lib/movePalette";
import { settingsStore } from "../../lib/settingsStore";

// Shown while a move is chosen for a conversation that is still in the list.
export function MoveToFolderPalette() {
  const targetId = settingsStore((s) => s.moveTargetThreadId);
  const thread = useMailStore((s) =>
    targetId === null ? null : (s.threads.find((t) => t.id === targetId) ?? null),
  );
  if (!thread) return null;
  // Keyed by the conversation, so every opening starts with an empty text and the first row.
  return <PalettePanel key={thread.id} thread={thread} />;
}

function PalettePanel({ thread }: { thread: Thread }) {
  const folders = useAccountsStore((s) => s.folders);
  const closeMove = settingsStore((s) => s.closeMove);
  const [text, setText] = useState("");
  const [highlight, setHighlight] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);

  const rows = filterFolders(moveCandidates(folders, thread), text);
  const current = clampHighlight(highlight, rows.length);

  // The move reports its own outcome.
  const moveTo = (path: string) => {
    void moveToFolder(thread.id, path).catch(() => {});
    closeMove();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const outcome = paletteKey(e.key, rows, current);
    if (outcome === null) return;
    e.preventDefault();
    if (outcome.kind === "close") closeMove();
    else if (outcome.kind === "highlight") setHighlight(outcome.index);
    else if (outcome.kind === "move") moveTo(outcome.path);
  };

  return (
    <div
      className="palette-backdrop no-drag"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) closeMove();
      }}
    >
      <div className="palette-panel fade-in" role="dialog" aria-label="Move to folder">
        <input
          ref={inputRef}
          className="palette-input"
          type="text"
          value={text}
          placeholder="Move to folder…"
          aria-label="Move to folder…"
          spellCheck={false}
          autoComplete="off"
          onChange={(e) => {
            setText(e.target.value);
            setHighlight(0);
          }}
          onKeyDown={onKeyDown}
        />
        <div className="palette-list" role="listbox">
          {rows.length === 0 ? (
            <div className="palette-empty">No matching folders.</div>
          ) : (
            rows.map((folder, i) => (
              <div
                key={folder.id}
                role="option"
                aria-selected={i === current}
                className={joinClassNames("palette-row", i === current && "is-highlighted")}
                onMouseEnter={() => setHighlight(i)}
                onClick={() => moveTo(folder.path)}
              >
                <Folder size={13} aria-hidden="true" className="palette-row-icon" />
                <span className="palette-row-name">{folder.name}</span>
                {folder.path !== folder.name && (
                  <span className="palette-row-path">{folder.path}</span>
                )}
              </div>
            ))
          )}
        </div>
        <div className="palette-footer">
          <span>↑↓ to navigate</span>
          <span>Enter to move · Esc to cancel</span>
        </div>
      </div>
    </div>
  );
}

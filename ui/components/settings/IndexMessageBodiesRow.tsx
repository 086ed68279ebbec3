import { useState } from "react";

import { indexActiveFolderBodies, type IndexProgress } from "../../lib/indexMessageBodies";
import { SettingsRow } from "../widgets/SettingsRow";

// The progress belongs to the row as shown; a run outlives the row and still ends with its toast.
export function IndexMessageBodiesRow() {
  const [progress, setProgress] = useState<IndexProgress | null>(null);
  const running = progress !== null;
  return (
    <SettingsRow
      label="Index message bodies"
      hint="Pre-fetches every message body in the active folder so full-text search covers them. Otherwise bodies are only indexed when you open each message."
      control={
        <button
          type="button"
          className="small-bordered-button"
          disabled={running}
          onClick={() => {
            if (!running) void indexActiveFolderBodies(setProgress);
          }}
        >
          {running ? `Indexing ${progress.done} / ${progress.total}…` : "Index now"}
        </button>
      }
    />
  );
}

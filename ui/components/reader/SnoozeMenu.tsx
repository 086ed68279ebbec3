import { Clock } from "lucide-react";
import { useState } from "react";

import { snoozeThread } from "../../lib/snooze";
import { localDateTimeText, readSnoozeAnswer } from "../../lib/readerFormat";
import { settingsStore } from "../../lib/settingsStore";
import { snoozePresets } from "../../lib/snoozePresets";
import type { Thread } from "../../lib/threading";
import { toast } from "../../lib/toast";
import { PaneIconButton } from "./PaneButtons";

const HOUR_MS = 3_600_000;

function snoozeUntil(thread: Thread, unixSeconds: number) {
  settingsStore.getState().selectThread(null);
  void snoozeThread(thread.id, unixSeconds).catch(() => {});
}

function pickDateAndTime(thread: Thread) {
  const now = new Date();
  const answer = window.prompt(
    "Snooze until (YYYY-MM-DD HH:MM, local time):",
    localDateTimeText(new Date(now.getTime() + HOUR_MS)),
  );
  const read = readSnoozeAnswer(answer, now);
  if (read.kind === "invalid") toast.error("Invalid date — expected YYYY-MM-DD HH:MM");
  else if (read.kind === "past") toast.error("Snooze time must be in the future");
  else if (read.kind === "at") snoozeUntil(thread, read.unixSeconds);
}

export function SnoozeMenu({ thread }: { thread: Thread }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="snooze-anchor">
      <PaneIconButton label="Snooze" onClick={() => setOpen((o) => !o)}>
        <Clock size={15} />
      </PaneIconButton>
      {open && (
        <>
          <div className="menu-backdrop" onClick={() => setOpen(false)} />
          <div className="snooze-menu glass-surface glass-in" role="menu">
            {snoozePresets.map((p) => (
              <button
                key={p.label}
                type="button"
                role="menuitem"
                className="snooze-row"
                onClick={() => {
                  setOpen(false);
                  snoozeUntil(thread, p.until(new Date()));
                }}
              >
                {p.label}
              </button>
            ))}
            <div className="snooze-separator" />
            <button
              type="button"
              role="menuitem"
              className="snooze-row"
              onClick={() => {
                setOpen(false);
                pickDateAndTime(thread);
              }}
            >
              Pick a date and time…
            </button>
          </div>
        </>
      )}
    </div>
  );
}

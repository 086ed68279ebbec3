import { Fragment } from "react";

import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";

// A row's keys: alternatives (read with "or" between them), each one key or a combination.
interface ShortcutRow {
  keys: string[][];
  description: string;
}

interface ShortcutGroup {
  title: string;
  rows: ShortcutRow[];
}

const row = (description: string, ...keys: string[][]): ShortcutRow => ({ keys, description });

export const SHORTCUT_GROUPS: readonly ShortcutGroup[] = [
  {
    title: "Navigation",
    rows: [
      row("Next conversation (within active category)", ["↓"], ["j"]),
      row("Previous conversation (within active category)", ["↑"], ["k"]),
      row("Next category tab", ["→"]),
      row("Previous category tab", ["←"]),
      row("First conversation", ["Home"]),
      row("Last conversation", ["End"]),
      row("Open when none selected", ["Enter"], ["o"]),
      row("Back to the list / clear selection", ["u"], ["Esc"]),
    ],
  },
  {
    title: "Selection",
    rows: [
      row("Toggle current row in selection", ["x"]),
      row("Extend selection down", ["Shift", "↓"]),
      row("Extend selection up", ["Shift", "↑"]),
      row("Range-select from anchor", ["Shift", "click"]),
      row("Toggle individual row", ["Ctrl", "click"]),
    ],
  },
  {
    title: "Compose",
    rows: [
      row("New message", ["c"]),
      row("Reply", ["r"]),
      row("Reply all", ["a"]),
      row("Forward", ["f"]),
      row("Send (in composer)", ["Ctrl", "Enter"]),
    ],
  },
  {
    title: "Actions (single or bulk)",
    rows: [
      row("Archive — selected row or whole selection", ["e"]),
      row("Move to trash — row or selection", ["#"], ["Del"]),
      row("Toggle star — row or selection", ["s"]),
      row("Toggle importance on the selected row", ["!"]),
    ],
  },
  {
    title: "App",
    rows: [
      row("Open search overlay", ["/"]),
      row("Open search overlay", ["Ctrl", "K"]),
      row("Quit Ostrel (bypasses 'Close to tray')", ["Ctrl", "Q"]),
    ],
  },
];

export function KeyboardSettings() {
  return (
    <div className="keyboard-settings">
      <SettingsSectionHeader
        title="Keyboard"
        description="Single-letter shortcuts drive the mail window. Ignored while typing in any input or the composer."
      />
      {SHORTCUT_GROUPS.map((group) => (
        <section key={group.title} className="shortcut-group">
          <h3 className="shortcut-group-title">{group.title}</h3>
          {group.rows.map((r) => (
            <div key={`${r.description} ${r.keys.join()}`} className="shortcut-row">
              <span className="shortcut-description">{r.description}</span>
              <span className="shortcut-keys">
                {r.keys.map((combo, i) => (
                  <Fragment key={combo.join("+")}>
                    {i > 0 && <span className="shortcut-or">or</span>}
                    {combo.map((key) => (
                      <kbd key={key} className="key-cap">
                        {key}
                      </kbd>
                    ))}
                  </Fragment>
                ))}
              </span>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}

import { sendTestNotification } from "../../lib/testNotification";
import { settingsStore } from "../../lib/settingsStore";
import type { RemoteImages } from "../../lib/settingsParse";
import { SegmentedControl, type SegmentedOption } from "../widgets/SegmentedControl";
import { SettingsRow } from "../widgets/SettingsRow";
import { SettingsSectionHeader } from "../widgets/SettingsSectionHeader";
import { TextInput } from "../widgets/TextInput";
import { IndexMessageBodiesRow } from "./IndexMessageBodiesRow";
import { OutboxSettings } from "./OutboxSettings";

const SYNC_INTERVALS = [
  { value: "0", label: "Manual" },
  { value: "30000", label: "30s" },
  { value: "60000", label: "1m" },
  { value: "300000", label: "5m" },
  { value: "900000", label: "15m" },
];

const REMOTE_IMAGES = [
  { value: "never", label: "Never" },
  { value: "ask", label: "Ask" },
  { value: "always", label: "Always" },
];

const UNDO_SEND = [
  { value: "0", label: "Off" },
  { value: "5", label: "5s" },
  { value: "10", label: "10s" },
  { value: "30", label: "30s" },
];

const ON_OFF = [
  { value: "1", label: "On" },
  { value: "0", label: "Off" },
];

interface OnOffProps {
  on: boolean;
  onChange: (on: boolean) => void;
}

function OnOff({ on, onChange }: OnOffProps) {
  return (
    <SegmentedControl
      value={on ? "1" : "0"}
      options={ON_OFF}
      onChange={(value) => onChange(value === "1")}
    />
  );
}

interface ChoiceRowProps {
  label: string;
  hint: string;
  value: string;
  options: SegmentedOption[];
  onChange: (value: string) => void;
}

function ChoiceRow({ label, hint, ...control }: ChoiceRowProps) {
  return (
    <SettingsRow label={label} hint={hint}>
      <SegmentedControl {...control} />
    </SettingsRow>
  );
}

function OnOffRow({ label, hint, ...control }: { label: string; hint: string } & OnOffProps) {
  return (
    <SettingsRow label={label} hint={hint}>
      <OnOff {...control} />
    </SettingsRow>
  );
}

export function GeneralSettings() {
  const s = settingsStore();
  return (
    <>
      <SettingsSectionHeader title="General" description="Global behaviour of the app." />
      <ChoiceRow
        label="Sync interval"
        hint="How often Ostrel refreshes the active folder. Manual disables the background loop — triggers only on focus or network reconnect."
        value={String(s.syncIntervalMs)}
        options={SYNC_INTERVALS}
        onChange={(value) => s.setSyncIntervalMs(Number(value))}
      />
      <SettingsRow
        label="Desktop notifications"
        hint="Toast alerts in the Windows Action Center when new mail arrives and this window is not focused."
      >
        <div className="settings-inline">
          <OnOff on={s.notificationsEnabled} onChange={s.setNotificationsEnabled} />
          <button type="button" className="settings-test-button" onClick={sendTestNotification}>
            Send test
          </button>
        </div>
      </SettingsRow>
      <SettingsRow
        label="Quiet hours"
        hint="Suppress notifications during this window. The range may wrap past midnight (e.g. 22:00 to 08:00)."
      >
        <div className="settings-inline">
          <OnOff on={s.quietHoursEnabled} onChange={s.setQuietHoursEnabled} />
          {s.quietHoursEnabled && (
            <>
              <TextInput
                type="time"
                className="settings-time"
                aria-label="Quiet hours start"
                value={s.quietHoursStart}
                onChange={(e) => s.setQuietHoursStart(e.target.value)}
              />
              <span className="settings-dash">–</span>
              <TextInput
                type="time"
                className="settings-time"
                aria-label="Quiet hours end"
                value={s.quietHoursEnd}
                onChange={(e) => s.setQuietHoursEnd(e.target.value)}
              />
            </>
          )}
        </div>
      </SettingsRow>
      <OnOffRow
        label="Taskbar badge"
        hint="Red circle with unread count (1–99+) overlaid on the taskbar icon."
        on={s.taskbarBadgeEnabled}
        onChange={s.setTaskbarBadgeEnabled}
      />
      <ChoiceRow
        label="Remote images"
        hint="Many marketing emails embed 1×1 tracking pixels that signal when you opened the message. Blocking by default protects you; 'Ask' lets you load images per message."
        value={s.remoteImages}
        options={REMOTE_IMAGES}
        onChange={(value) => s.setRemoteImages(value as RemoteImages)}
      />
      <OnOffRow
        label="Launch at login"
        hint="Start Ostrel automatically when you sign in. Combine with 'Close to tray' for a silent background service."
        on={s.launchAtLogin}
        onChange={s.setLaunchAtLogin}
      />
      <OnOffRow
        label="Close to tray"
        hint="Closing the window keeps Ostrel running in the system tray so notifications and sync continue. Use 'Quit' in the tray menu to fully exit."
        on={s.closeToTray}
        onChange={s.setCloseToTray}
      />
      <ChoiceRow
        label="Undo send"
        hint="Hold outgoing messages for a few seconds so you can click 'Undo' in the toast and recover them before they leave."
        value={String(s.undoSendSeconds)}
        options={UNDO_SEND}
        onChange={(value) => s.setUndoSendSeconds(Number(value))}
      />
      <OnOffRow
        label="Confirm before send"
        hint="Ask one more time if the subject is empty, the recipient list is empty, or the body mentions an attachment you haven't added."
        on={s.confirmBeforeSend}
        onChange={s.setConfirmBeforeSend}
      />
      <OnOffRow
        label="Mark messages as read on open"
        hint="When off, opening a thread no longer marks it as read on the server. Use the keyboard shortcut or the context menu to mark messages as read manually."
        on={!s.dontMarkReadOnOpen}
        onChange={(on) => s.setDontMarkReadOnOpen(!on)}
      />
      <IndexMessageBodiesRow />
      <OutboxSettings />
    </>
  );
}

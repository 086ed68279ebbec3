import { useEffect } from "react";

import { isComposeDocked, useComposeStore } from "../../lib/composeStore";
import { gridColumns, layoutMode } from "../../lib/layout";
import { settingsStore } from "../../lib/settingsStore";
import { ComposeWindow } from "../composer/ComposeWindow";
import { MessageList } from "../list/MessageList";
import { ReadingPane } from "../reader/ReadingPane";
import { SettingsShell } from "../settings/SettingsShell";
import { MoveToFolderPalette } from "../shell/MoveToFolderPalette";
import { TitleBar } from "../shell/TitleBar";
import { ToastViewport } from "../shell/ToastViewport";
import { Sidebar } from "../sidebar/Sidebar";
import { PaneResizer } from "./PaneResizer";

function useEscapeClosesSettings(settingsOpen: boolean, closeSettings: () => void) {
  useEffect(() => {
    if (!settingsOpen) return;
    // Captured on the window, so text fields of the settings cannot keep it.
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") closeSettings();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [settingsOpen, closeSettings]);
}

export function MainLayout() {
  const settingsOpen = settingsStore((s) => s.settingsOpen);
  const readingPane = settingsStore((s) => s.readingPane);
  const sidebarCollapsed = settingsStore((s) => s.sidebarCollapsed);
  const messageListWidth = settingsStore((s) => s.messageListWidth);
  const setMessageListWidth = settingsStore((s) => s.setMessageListWidth);
  const closeSettings = settingsStore((s) => s.closeSettings);
  const composeDocked = useComposeStore(isComposeDocked);
  useEscapeClosesSettings(settingsOpen, closeSettings);

  const mode = layoutMode(settingsOpen, readingPane);
  return (
    <div className="main-layout">
      <TitleBar />
      <div
        className="main-grid"
        style={{ gridTemplateColumns: gridColumns(mode, sidebarCollapsed, messageListWidth) }}
      >
        {mode === "settings" ? (
          <SettingsShell />
        ) : (
          <>
            <Sidebar />
            <MessageList />
            {mode === "withReader" && (
              <>
                <PaneResizer value={messageListWidth} onChange={setMessageListWidth} />
                {composeDocked ? (
                  <div id="compose-dock" className="compose-dock" />
                ) : (
                  <ReadingPane />
                )}
              </>
            )}
          </>
        )}
      </div>
      <ComposeWindow />
      <MoveToFolderPalette />
      <ToastViewport />
    </div>
  );
}

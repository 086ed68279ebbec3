// The front end's entry: settings, window geometry, then the page, then the page-wide services.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { App } from "./components/App";
import { ErrorBoundary } from "./components/shell/ErrorBoundary";
import { useAccountsStore } from "./lib/accountsStore";
import { api } from "./lib/api";
import { attachCloseHandler } from "./lib/closeHandler";
import { installDragRegions } from "./lib/dragRegion";
import { syncLaunchAtLogin } from "./lib/launchAtLogin";
import { backfillContacts } from "./lib/data/contacts";
import { getSettings, setSetting } from "./lib/settings";
import { loadSettings, settingsStore } from "./lib/settingsStore";
import { autostart } from "./lib/shellPlugins";
import { mainWindow } from "./lib/shellWindow";
import { publishUnreadBadge } from "./lib/unreadBadge";
import { attachWindowPersistence, restoreWindowState } from "./lib/windowGeometry";

export interface StartupSteps {
  loadSettings(): Promise<void>;
  restoreWindowState(): Promise<void>;
  render(): void;
  loadAccounts(): Promise<void>;
  attachWindowPersistence(): Promise<void>;
  publishUnreadBadge(): void;
  syncLaunchAtLogin(): void;
  attachCloseHandler(): Promise<void>;
  backfillContacts(): Promise<void>;
}

// The first two steps are waited for; the rest start in order without waiting.
export async function runStartup(steps: StartupSteps): Promise<void> {
  await steps.loadSettings();
  await steps.restoreWindowState();
  steps.render();
  void steps.loadAccounts();
  void steps.attachWindowPersistence();
  steps.publishUnreadBadge();
  steps.syncLaunchAtLogin();
  void steps.attachCloseHandler();
  steps
    .backfillContacts()
    .catch((error: unknown) => console.error("contacts backfill failed:", error));
}

function renderApp() {
  const root = document.getElementById("root");
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
    </StrictMode>,
  );
}

export function bootstrap(): void {
  installDragRegions();
  void runStartup({
    loadSettings,
    restoreWindowState: () => restoreWindowState({ getSettings }),
    render: renderApp,
    loadAccounts: () => useAccountsStore.getState().loadAccounts(),
    attachWindowPersistence: () => attachWindowPersistence({ setSetting }),
    publishUnreadBadge: () =>
      publishUnreadBadge({
        accounts: useAccountsStore,
        settings: settingsStore,
        setBadge: api.windowSetUnreadBadge,
      }),
    syncLaunchAtLogin: () => syncLaunchAtLogin(settingsStore, autostart),
    attachCloseHandler: () =>
      attachCloseHandler({
        closeToTray: () => settingsStore.getState().closeToTray,
        onCloseRequested: mainWindow.onCloseRequested,
        hide: mainWindow.hide,
        quit: api.appQuit,
      }),
    backfillContacts,
  });
}

import { useEffect } from "react";

import { useMailboxLoops } from "../lib/mailboxLoops";
import { startOutboxWorker } from "../lib/outboxWorker";
import { STARTUP_UPDATE_DELAY_MS, startupUpdateCheck } from "../lib/startupUpdateCheck";
import { useGlobalShortcuts } from "../lib/useGlobalShortcuts";
import { MainLayout } from "./layout/MainLayout";

// Loops live while App is mounted; the error card unmounts App and so stops them.
export function App() {
  useGlobalShortcuts();
  useMailboxLoops();
  useEffect(() => startOutboxWorker(), []);
  useEffect(() => {
    const timer = setTimeout(() => {
      startupUpdateCheck().catch(() => {});
    }, STARTUP_UPDATE_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return <MainLayout />;
}

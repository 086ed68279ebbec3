import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { logger } from "./lib/logger";
import { mainWindow } from "./lib/shellWindow";

function StartPage() {
  return <main className="ostrel-root">Ostrel</main>;
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <StartPage />
    </StrictMode>,
  );
}
mainWindow.show().catch((error: unknown) => logger.error("show window failed", error));

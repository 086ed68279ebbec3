// Puts a theme on the document: "dark" and "black" are classes of the root element; "system"
// follows the colour scheme the web view reports at this moment.
import type { Theme } from "./settingsParse";

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.remove("dark", "black");
  const resolved =
    theme === "system"
      ? window.matchMedia("(prefers-color-scheme: dark)").matches
        ? "dark"
        : "light"
      : theme;
  if (resolved !== "light") root.classList.add(resolved);
}

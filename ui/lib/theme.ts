// Puts a theme on the document: "dark" and "black" are classes of the root element; "system"
// follows the colour scheme the web view reports at this moment.
import type { Theme } from "./settingsParse";

export type ResolvedTheme = "light" | "dark" | "black";

// "system" is resolved only when the theme is applied; a later change of the system's
// preference waits for the next application.
export function resolveTheme(theme: Theme, prefersDark: boolean): ResolvedTheme {
  if (theme === "system") return prefersDark ? "dark" : "light";
  return theme;
}

export function applyTheme(theme: Theme, root: Element = document.documentElement): void {
  root.classList.remove("dark", "black");
  const resolved = resolveTheme(
    theme,
    theme === "system" && window.matchMedia("(prefers-color-scheme: dark)").matches,
  );
  if (resolved !== "light") root.classList.add(resolved);
}

// Theme selection: a class on the root element switches the style sheet's variables.
export type ThemeName = "light" | "dark" | "black" | "system";
export type ResolvedTheme = "light" | "dark" | "black";

// "system" is resolved only when the theme is applied; a later change of the system's
// preference waits for the next application.
export function resolveTheme(theme: ThemeName, prefersDark: boolean): ResolvedTheme {
  if (theme === "system") return prefersDark ? "dark" : "light";
  return theme;
}

const systemPrefersDark = () =>
  typeof window !== "undefined" &&
  typeof window.matchMedia === "function" &&
  window.matchMedia("(prefers-color-scheme: dark)").matches;

export function applyTheme(theme: ThemeName, root: Element = document.documentElement): void {
  root.classList.remove("dark", "black");
  const resolved = resolveTheme(theme, systemPrefersDark());
  if (resolved !== "light") root.classList.add(resolved);
}

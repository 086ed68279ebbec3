// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import type { Theme } from "./settingsParse";
import { applyTheme, resolveTheme } from "./theme";

function preferDark(dark: boolean) {
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches: query === "(prefers-color-scheme: dark)" && dark,
  }));
}

afterEach(() => vi.unstubAllGlobals());

describe("themes", () => {
  it.each<[Theme, boolean, string]>([
    ["light", true, "light"],
    ["dark", false, "dark"],
    ["black", false, "black"],
    ["system", true, "dark"],
    ["system", false, "light"],
  ])("%s with a dark system preference %s resolves to %s", (theme, dark, expected) => {
    expect(resolveTheme(theme, dark)).toBe(expected);
  });

  it.each<[Theme, string]>([
    ["light", ""],
    ["dark", "dark"],
    ["black", "black"],
  ])("%s leaves the root element with the classes %j", (theme, classes) => {
    const root = document.createElement("html");
    root.className = "dark black keep";
    applyTheme(theme, root);
    expect(root.className).toBe(["keep", classes].filter(Boolean).join(" "));
  });

  it("resolves system at the moment it is applied only", () => {
    const root = document.createElement("html");
    preferDark(true);
    applyTheme("system", root);
    preferDark(false);
    expect(root.className).toBe("dark");
    applyTheme("system", root);
    expect(root.className).toBe("");
  });
});

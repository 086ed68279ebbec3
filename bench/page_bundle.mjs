// Builds a page-side benchmark entry (bench/*_page.ts) into one script to inject into the
// running program's page, with the front end's own packages (one React for the page's code).
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const root = join(here, "..");
export const requireUi = createRequire(join(root, "ui/package.json"));

export async function pageBundle(entry) {
  const { build } = await import(requireUi.resolve("vite"));
  const react = (await import(requireUi.resolve("@vitejs/plugin-react")))
    .default;
  const out = mkdtempSync(join(tmpdir(), "ostrel-bench-"));
  const pkg = (name) => dirname(requireUi.resolve(`${name}/package.json`));
  await build({
    root: here,
    logLevel: "error",
    configFile: false,
    plugins: [react()],
    resolve: { alias: { react: pkg("react"), "react-dom": pkg("react-dom") } },
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      outDir: out,
      minify: true,
      lib: { entry: join(here, entry), formats: ["iife"], name: "bench" },
    },
  });
  const file = readdirSync(out).find((f) => f.endsWith(".js"));
  const text = readFileSync(join(out, file), "utf8");
  rmSync(out, { recursive: true, force: true });
  return text;
}

// The document the mail frame shows: the sanitized, recoloured mail inside a page of the
// application's own font and colours, with an image policy of its own.
import latinExtFont from "@fontsource-variable/inter/files/inter-latin-ext-opsz-normal.woff2?url";
import latinFont from "@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2?url";

import { adaptMailColors, readCssVariableColor } from "./mailColors";
import { mailFrameContentPolicy } from "./mailSanitize";

export interface FrameColors {
  text: string;
  background: string;
  link: string;
}

const LATIN_EXT_RANGE =
  "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF," +
  "U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C4,U+2113,U+2C60-2C7F,U+A720-A7FF";
const LATIN_RANGE =
  "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329," +
  "U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD";

const fontFace = (url: string, range: string) =>
  `@font-face { font-family: "Inter Variable"; font-style: normal; font-weight: 100 900; ` +
  `font-display: swap; src: url(${url}) format("woff2-variations"); unicode-range: ${range}; }`;

export function frameStyle(colors: FrameColors, bottomInset: number): string {
  return [
    fontFace(latinExtFont, LATIN_EXT_RANGE),
    fontFace(latinFont, LATIN_RANGE),
    "html, body { margin: 0; padding: 0; }",
    `body { font-family: "Inter Variable", Inter, -apple-system, "Segoe UI", Roboto, sans-serif; ` +
      `font-size: 14px; line-height: 1.6; color: ${colors.text}; background: ${colors.background}; ` +
      `padding: 24px 28px ${32 + bottomInset}px 28px; word-wrap: break-word; }`,
    `a { color: ${colors.link}; text-decoration: none; }`,
    "a:hover { text-decoration: underline; }",
    "img { max-width: 100%; height: auto; }",
    `blockquote { border-left: 3px solid rgba(128, 128, 128, 0.25); margin: 0; ` +
      `padding: 0 0 0 16px; color: ${colors.text}; opacity: 0.8; }`,
    "pre { overflow-x: auto; background: rgba(128,128,128,0.08); padding: 10px; border-radius: 6px; }",
  ].join("\n");
}

export function readFrameColors(): FrameColors {
  return {
    text: readCssVariableColor("--fg-primary"),
    background: readCssVariableColor("--bg-base"),
    link: readCssVariableColor("--accent"),
  };
}

// `clean` is already sanitized (and stripped unless remote content is allowed).
export function buildMailFrameDocument(
  clean: string,
  colors: FrameColors,
  bottomInset: number,
  allowRemote: boolean,
): string {
  const content = adaptMailColors(clean, colors);
  return (
    "<!DOCTYPE html><html><head>" +
    '<meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${mailFrameContentPolicy(allowRemote)}">` +
    '<meta name="viewport" content="width=device-width, initial-scale=1">' +
    '<base target="_blank">' +
    `<style>${frameStyle(colors, bottomInset)}</style>` +
    `</head><body>${content}</body></html>`
  );
}

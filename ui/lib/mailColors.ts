// Recolours mail HTML so text stays readable on the theme background, while colour
// pairings the mail chose for itself are left alone.

export type Color = { r: number; g: number; b: number; a: number };

export type MailTheme = { background: string; text: string; link?: string | null };

export const MIN_CONTRAST_RATIO = 4.5;

export const NAMED_COLORS: Readonly<Record<string, string>> = {
  black: "#000000",
  silver: "#c0c0c0",
  gray: "#808080",
  grey: "#808080",
  white: "#ffffff",
  maroon: "#800000",
  red: "#ff0000",
  purple: "#800080",
  fuchsia: "#ff00ff",
  magenta: "#ff00ff",
  green: "#008000",
  lime: "#00ff00",
  olive: "#808000",
  yellow: "#ffff00",
  navy: "#000080",
  blue: "#0000ff",
  teal: "#008080",
  aqua: "#00ffff",
  cyan: "#00ffff",
  orange: "#ffa500",
  pink: "#ffc0cb",
  brown: "#a52a2a",
  gold: "#ffd700",
  indigo: "#4b0082",
  violet: "#ee82ee",
  darkgray: "#a9a9a9",
  darkgrey: "#a9a9a9",
  dimgray: "#696969",
  dimgrey: "#696969",
  lightgray: "#d3d3d3",
  lightgrey: "#d3d3d3",
  slategray: "#708090",
  slategrey: "#708090",
  darkslategray: "#2f4f4f",
  darkslategrey: "#2f4f4f",
  lightblue: "#add8e6",
  darkblue: "#00008b",
  royalblue: "#4169e1",
  steelblue: "#4682b4",
  cornflowerblue: "#6495ed",
  darkgreen: "#006400",
  seagreen: "#2e8b57",
  forestgreen: "#228b22",
  crimson: "#dc143c",
  firebrick: "#b22222",
  darkred: "#8b0000",
  whitesmoke: "#f5f5f5",
  gainsboro: "#dcdcdc",
  ghostwhite: "#f8f8ff",
  ivory: "#fffff0",
  beige: "#f5f5dc",
  linen: "#faf0e6",
};

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
// Math.round rounds halves towards +infinity, which is "halves upwards" for our range.
const channel = (v: number) => clamp(Math.round(v), 0, 255);

export function toHex(c: Color): string {
  return "#" + [c.r, c.g, c.b].map((v) => channel(v).toString(16).padStart(2, "0")).join("");
}

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)(e[+-]?\d+)?$/;

function decimal(text: string): number | null {
  if (!DECIMAL.test(text)) return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

function parseHex(digits: string): Color | null {
  if (!/^[0-9a-f]*$/.test(digits)) return null;
  let pairs: string[];
  if (digits.length === 3 || digits.length === 4) pairs = [...digits].map((d) => d + d);
  else if (digits.length === 6 || digits.length === 8) pairs = digits.match(/../g) ?? [];
  else return null;
  const [r, g, b, a] = pairs.map((p) => parseInt(p, 16));
  return { r, g, b, a: a === undefined ? 1 : a / 255 };
}

function parseAlpha(piece: string | undefined): number {
  if (piece === undefined) return 1;
  const pct = piece.endsWith("%");
  const n = decimal(pct ? piece.slice(0, -1) : piece);
  if (n === null) return 1;
  return clamp(pct ? n / 100 : n, 0, 1);
}

export function hslToRgb(h: number, s: number, l: number): Color {
  const c = (1 - Math.abs(2 * l - 1)) * s;
  const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
  const m = l - c / 2;
  const [r, g, b] =
    h < 60
      ? [c, x, 0]
      : h < 120
        ? [x, c, 0]
        : h < 180
          ? [0, c, x]
          : h < 240
            ? [0, x, c]
            : h < 300
              ? [x, 0, c]
              : [c, 0, x];
  return {
    r: Math.round((r + m) * 255),
    g: Math.round((g + m) * 255),
    b: Math.round((b + m) * 255),
    a: 1,
  };
}

export function rgbToHsl(c: Color): { h: number; s: number; l: number } {
  const r = clamp(c.r, 0, 255) / 255;
  const g = clamp(c.g, 0, 255) / 255;
  const b = clamp(c.b, 0, 255) / 255;
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  const d = max - min;
  if (d === 0) return { h: 0, s: 0, l };
  const s = d / (1 - Math.abs(2 * l - 1));
  let h =
    max === r
      ? 60 * (((g - b) / d) % 6)
      : max === g
        ? 60 * ((b - r) / d + 2)
        : 60 * ((r - g) / d + 4);
  if (h < 0) h += 360;
  return { h, s, l };
}

function parseFunction(text: string): Color | null {
  const m = /^(rgba?|hsla?)\((.*)\)$/s.exec(text);
  if (!m) return null;
  const pieces = m[2]
    .replace(/[,/]/g, " ")
    .split(/\s+/)
    .filter((p) => p !== "");
  if (pieces.length < 3) return null;
  const alpha = parseAlpha(pieces[3]);
  if (m[1].startsWith("rgb")) {
    const rgb: number[] = [];
    for (const piece of pieces.slice(0, 3)) {
      const pct = piece.endsWith("%");
      const n = decimal(pct ? piece.slice(0, -1) : piece);
      if (n === null) return null;
      rgb.push(channel(pct ? (n * 255) / 100 : n));
    }
    return { r: rgb[0], g: rgb[1], b: rgb[2], a: alpha };
  }
  const strip = (p: string, suffix: string) =>
    p.endsWith(suffix) ? p.slice(0, -suffix.length) : p;
  const h = decimal(strip(pieces[0], "deg"));
  const s = decimal(strip(pieces[1], "%"));
  const l = decimal(strip(pieces[2], "%"));
  if (h === null || s === null || l === null) return null;
  const hue = ((h % 360) + 360) % 360;
  return { ...hslToRgb(hue, clamp(s / 100, 0, 1), clamp(l / 100, 0, 1)), a: alpha };
}

export function parseCssColor(text: string): Color | null {
  let t = text.trim().toLowerCase();
  if (t === "") return null;
  if (t === "transparent") return { r: 0, g: 0, b: 0, a: 0 };
  if (Object.hasOwn(NAMED_COLORS, t)) t = NAMED_COLORS[t];
  if (t.startsWith("#")) return parseHex(t.slice(1));
  return parseFunction(t);
}

export function compositeOver(c: Color, bg: Color): Color {
  if (c.a >= 1) return { ...c, a: 1 };
  const mix = (f: number, b: number) => f * c.a + b * (1 - c.a);
  return { r: mix(c.r, bg.r), g: mix(c.g, bg.g), b: mix(c.b, bg.b), a: 1 };
}

export function relativeLuminance(c: Color): number {
  const lin = (v: number) => {
    const x = clamp(v, 0, 255) / 255;
    return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

export function contrastRatio(a: Color, b: Color): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// Moves only the lightness, in steps of 0.01, towards the side away from the background.
export function adjustForContrast(colour: Color, bg: Color, minimum = MIN_CONTRAST_RATIO): Color {
  const c = compositeOver(colour, bg);
  let bestRatio = contrastRatio(c, bg);
  if (bestRatio >= minimum) return c;
  const lighten = relativeLuminance(bg) < 0.5;
  const { h, s, l } = rgbToHsl(c);
  let best = c;
  for (let k = 1; k <= 100; k++) {
    const lightness = clamp(lighten ? l + k / 100 : l - k / 100, 0, 1);
    const candidate = hslToRgb(h, s, lightness);
    const ratio = contrastRatio(candidate, bg);
    if (ratio >= minimum) return candidate;
    if (ratio > bestRatio) {
      best = candidate;
      bestRatio = ratio;
    }
    if (lightness === 0 || lightness === 1) break;
  }
  return best;
}

type WalkContext = {
  bg: Color;
  bgFromMail: boolean;
  intended: Color;
  intendedFromMail: boolean;
  rendered: Color;
};

const visibleColor = (text: string | null | undefined): Color | null => {
  const c = text ? parseCssColor(text) : null;
  return c && c.a > 0 ? c : null;
};

function ownBackground(el: Element): Color | null {
  const style = (el as HTMLElement).style;
  return visibleColor(style?.backgroundColor) ?? visibleColor(el.getAttribute("bgcolor"));
}

function ownTextColor(el: Element): Color | null {
  const style = (el as HTMLElement).style;
  const inline = style?.color ? parseCssColor(style.color) : null;
  if (inline) return inline;
  if (el.localName === "font") {
    const attr = el.getAttribute("color");
    return attr === null ? null : parseCssColor(attr);
  }
  return null;
}

function walk(el: Element, x: WalkContext, link: Color | null): void {
  const own = ownBackground(el);
  const bg = own ? compositeOver(own, x.bg) : x.bg;
  const bgFromMail = own ? true : x.bgFromMail;
  const text = ownTextColor(el);
  const linkColor = el.localName === "a" ? link : null;

  const ownBlended = text ? compositeOver(text, bg) : null;
  const intended = ownBlended ?? linkColor ?? x.intended;
  const intendedFromMail = text ? true : linkColor ? false : x.intendedFromMail;
  const unchanged = ownBlended ?? linkColor ?? x.rendered;

  const desired =
    bgFromMail !== intendedFromMail && contrastRatio(intended, bg) < MIN_CONTRAST_RATIO
      ? adjustForContrast(intended, bg)
      : intended;
  let rendered = unchanged;
  if (toHex(desired) !== toHex(unchanged)) {
    (el as HTMLElement).style.setProperty("color", toHex(desired));
    rendered = desired;
  }
  const context = { bg, bgFromMail, intended, intendedFromMail, rendered };
  for (const child of Array.from(el.children)) walk(child, context, link);
}

export function adaptMailColors(html: string, theme: MailTheme): string {
  const bgParsed = parseCssColor(theme.background);
  const textParsed = parseCssColor(theme.text);
  if (!bgParsed || !textParsed) return html;
  const bg = { ...bgParsed, a: 1 };
  const text = compositeOver(textParsed, bg);
  const linkParsed = theme.link ? parseCssColor(theme.link) : null;
  const link = linkParsed ? compositeOver(linkParsed, bg) : null;
  try {
    const template = document.createElement("template");
    template.innerHTML = html;
    const root: WalkContext = {
      bg,
      bgFromMail: false,
      intended: text,
      intendedFromMail: false,
      rendered: text,
    };
    for (const child of Array.from(template.content.children)) walk(child, root, link);
    return template.innerHTML;
  } catch {
    // Never a half-recoloured mail: its own colours are the fallback.
    return html;
  }
}

export function readCssVariableColor(name: string): string {
  const probe = document.createElement("span");
  probe.style.display = "none";
  probe.style.color = `var(${name})`;
  document.body.appendChild(probe);
  try {
    return getComputedStyle(probe).color;
  } finally {
    probe.remove();
  }
}

// Mail HTML is untrusted: it is sanitized before anything shows it, and remote content
// (tracking pixels, remote backgrounds) is removed until the user allows it.
import DOMPurify from "dompurify";

export const MAIL_SANITIZE_PROFILE = {
  FORBID_TAGS: ["script", "style", "iframe", "object", "embed"],
  FORBID_ATTR: ["onerror", "onload", "onclick"],
  ALLOW_DATA_ATTR: false,
};

// Answers the content of the mail's body as a fragment; head and wrappers are dropped.
export function sanitizeMailHtml(html: string): string {
  return DOMPurify.sanitize(html, MAIL_SANITIZE_PROFILE);
}

export type StrippedHtml = { html: string; blocked: number };

// A reference the browser would fetch from the network. The URL parser drops tabs and
// newlines and leading blanks or controls, and reads "//host" and "\\host" as another
// host, so those forms count as well as http: and https:.
export function isRemoteReference(value: string): boolean {
  const v = value
    .replace(/[\t\n\r]/g, "")
    .replace(/^[\u0000-\u0020]+/, "")
    .toLowerCase();
  return /^(https?:|[/\\]{2})/.test(v);
}

// srcset lists several candidates; any remote one loads.
const isRemoteSrcset = (value: string) => value.split(/[\s,]+/).some(isRemoteReference);

function cssUnescape(text: string): string {
  return text
    .replace(/\\([0-9a-f]{1,6})[ \t\n]?/gi, (_, hex: string) => {
      const code = parseInt(hex, 16);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "\ufffd";
    })
    .replace(/\\(.)/gs, "$1");
}

const URL_REF = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^"')\s]*))\s*\)/gi;
const QUOTED = /"([^"]*)"|'([^']*)'/g;

function blankRemote(style: string): string {
  return style
    .replace(URL_REF, (whole, dq?: string, sq?: string, bare?: string) =>
      isRemoteReference(cssUnescape(dq ?? sq ?? bare ?? "")) ? "none" : whole,
    )
    .replace(QUOTED, (whole, dq?: string, sq?: string) =>
      // A string is a URL in image-set(); nowhere else in an inline style does it load.
      isRemoteReference(cssUnescape(dq ?? sq ?? "")) ? '""' : whole,
    );
}

// Answers the style with remote references replaced, or null when the attribute must go:
// escapes can spell url( and the address so that only the CSS parser sees them.
function stripStyle(style: string): string | null {
  const out = blankRemote(style);
  if (out.includes("\\")) {
    const plain = cssUnescape(out);
    if (blankRemote(plain) !== plain) return null;
  }
  return out;
}

function removeIfRemote(el: Element, name: string, test = isRemoteReference): boolean {
  const value = el.getAttribute(name);
  if (value === null || !test(value)) return false;
  el.removeAttribute(name);
  return true;
}

// Attributes that fetch on any element; links (a, area) only navigate on a click.
const FETCHING_ATTRIBUTES = ["src", "poster", "background", "lowsrc", "dynsrc", "data"];

export function stripRemoteContent(html: string): StrippedHtml {
  const template = document.createElement("template");
  template.innerHTML = html;
  const root = template.content;
  let blocked = 0;

  for (const img of Array.from(root.querySelectorAll("img"))) {
    const src = removeIfRemote(img, "src");
    const srcset = removeIfRemote(img, "srcset", isRemoteSrcset);
    if (!src && !srcset) continue;
    blocked++;
    if (!img.getAttribute("alt")) img.remove();
  }
  for (const link of Array.from(root.querySelectorAll("link"))) link.remove();

  for (const el of Array.from(root.querySelectorAll("*"))) {
    for (const name of FETCHING_ATTRIBUTES) removeIfRemote(el, name);
    removeIfRemote(el, "srcset", isRemoteSrcset);
    if (el.localName !== "a" && el.localName !== "area") {
      removeIfRemote(el, "href");
      removeIfRemote(el, "xlink:href");
    }
    const style = el.getAttribute("style");
    if (style !== null) {
      const stripped = stripStyle(style);
      if (stripped === null) el.removeAttribute("style");
      else if (stripped !== style) el.setAttribute("style", stripped);
    }
  }
  return { html: template.innerHTML, blocked };
}

// A second line of defence inside the frame document: whatever the stripping missed,
// the frame may then fetch images and media only from inline data.
export function mailFrameContentPolicy(allowRemote: boolean): string {
  const remote = allowRemote ? " http: https:" : "";
  return [
    "default-src 'none'",
    "style-src 'unsafe-inline'",
    "font-src 'self' data:",
    `img-src data: cid:${remote}`,
    `media-src data:${remote}`,
  ].join("; ");
}

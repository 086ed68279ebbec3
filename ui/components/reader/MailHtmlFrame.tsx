import { ImageOff } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";

import { buildMailFrameDocument, readFrameColors } from "../../lib/mailFrameDocument";
import { sanitizeMailHtml, stripRemoteContent } from "../../lib/mailSanitize";
import { settingsStore } from "../../lib/settingsStore";

export interface MailHtmlFrameProps {
  html: string;
  uid: number;
  bottomInset?: number;
}

function useCleanHtml(html: string, allowed: boolean) {
  return useMemo(() => {
    const sanitized = sanitizeMailHtml(html);
    return allowed ? { html: sanitized, blocked: 0 } : stripRemoteContent(sanitized);
  }, [html, allowed]);
}

// Writes the frame document when the content, the theme or the inset changes.
function useFrameDocument(
  frame: React.RefObject<HTMLIFrameElement | null>,
  clean: string,
  allowed: boolean,
  bottomInset: number,
) {
  const theme = settingsStore((s) => s.theme);
  useEffect(() => {
    const doc = frame.current?.contentDocument;
    if (!doc) return;
    const text = buildMailFrameDocument(clean, readFrameColors(), bottomInset, allowed);
    doc.open();
    doc.write(text);
    doc.close();
  }, [frame, clean, allowed, bottomInset, theme]);
}

export function MailHtmlFrame({ html, uid, bottomInset = 0 }: MailHtmlFrameProps) {
  const remoteImages = settingsStore((s) => s.remoteImages);
  const allowedHere = settingsStore((s) => s.allowedImageUids.includes(uid));
  const allowImagesForUid = settingsStore((s) => s.allowImagesForUid);
  const allowed = remoteImages === "always" || allowedHere;
  const clean = useCleanHtml(html, allowed);
  const frame = useRef<HTMLIFrameElement>(null);
  useFrameDocument(frame, clean.html, allowed, bottomInset);

  const showBanner = remoteImages === "ask" && clean.blocked > 0 && !allowed;
  return (
    <div className="mail-frame-column">
      {showBanner && (
        <div className="reader-strip images-banner">
          <ImageOff size={14} className="reader-strip-icon" aria-hidden />
          <span className="reader-strip-text">
            {clean.blocked} {clean.blocked === 1 ? "image" : "images"} blocked to prevent tracking
            pixels.
          </span>
          <button
            type="button"
            className="reader-text-button"
            onClick={() => allowImagesForUid(uid)}
          >
            Load images
          </button>
        </div>
      )}
      {/* No script runs inside, so the page cannot see clicks there: a link asks for a new
          window (the document's base target), which the shell refuses and hands web, mail and
          telephone links to the opener. A frame document keeps the content policy it was first
          written with, so a change of the image permission gets a fresh frame. */}
      <iframe
        key={allowed ? "remote" : "local"}
        ref={frame}
        className="mail-frame"
        sandbox="allow-same-origin allow-popups"
        title="Email content"
      />
    </div>
  );
}

const MIN_HEIGHT = 80;
const MEASURE_MS = 400;

export function AutoHeightMailFrame({ html, uid }: { html: string; uid: number }) {
  const [height, setHeight] = useState(120);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const measure = () => {
      const frame = box.current?.querySelector("iframe");
      const body = frame?.contentDocument?.body;
      if (!frame || !body) return;
      let extra = 0;
      for (const sibling of Array.from(frame.parentElement?.children ?? [])) {
        if (sibling !== frame) extra += sibling.getBoundingClientRect().height;
      }
      const target = Math.max(MIN_HEIGHT, body.getBoundingClientRect().height + extra);
      setHeight((current) => (Math.abs(current - target) > 1 ? target : current));
    };
    measure();
    const timer = setInterval(measure, MEASURE_MS);
    return () => clearInterval(timer);
  }, [html, uid]);
  return (
    <div ref={box} className="mail-frame-auto" style={{ height }}>
      <MailHtmlFrame html={html} uid={uid} bottomInset={0} />
    </div>
  );
}

// The small document that printing a conversation hands to the print dialog.
import { sanitizeMailHtml } from "./mailSanitize";
import { escapePrintText } from "./messageFiles";

export type PrintThread = {
  subject: string;
  participants: string[];
  lastMessageAt: number;
  snippet: string;
};
export type PrintBody = { html?: string | null; text?: string | null };

const PRINT_STYLE = [
  'body { font-family: -apple-system, "Segoe UI", Roboto, sans-serif; color: #111; margin: 24px; }',
  ".print-header { border-bottom: 1px solid #ccc; padding-bottom: 12px; margin-bottom: 16px; }",
  ".print-header h1 { font-size: 18px; margin: 0 0 6px; }",
  ".print-header p { font-size: 12px; margin: 2px 0; color: #444; }",
].join("\n");

function printContent(thread: PrintThread, body: PrintBody | null | undefined): string {
  if (body?.html) return sanitizeMailHtml(body.html);
  if (body?.text)
    return `<pre style="white-space:pre-wrap;font-family:inherit;">${escapePrintText(body.text)}</pre>`;
  return `<p>${escapePrintText(thread.snippet || "No content.")}</p>`;
}

export function buildPrintDocument(
  thread: PrintThread,
  body: PrintBody | null | undefined,
  locale?: string,
): string {
  const title = escapePrintText(thread.subject || "(no subject)");
  const from = escapePrintText(thread.participants[0] ?? "Unknown");
  const date = escapePrintText(new Date(thread.lastMessageAt).toLocaleString(locale));
  return (
    "<!DOCTYPE html><html><head>" +
    `<meta charset="utf-8"><title>${title}</title><style>${PRINT_STYLE}</style></head><body>` +
    `<div class="print-header"><h1>${title}</h1><p>From: ${from}</p><p>Date: ${date}</p></div>` +
    printContent(thread, body) +
    "</body></html>"
  );
}

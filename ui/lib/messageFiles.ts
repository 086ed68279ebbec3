// Default names and labels for files saved from a message.

const RESERVED = /[\\/:*?"<>|]/g;
// C0 and C1 controls and DEL: invisible in a dialog and unsafe in a file name.
const CONTROLS = /[\u0000-\u001f\u007f-\u009f]/g;

// The names come from the mail, so they must not carry a path or control characters.
export function sanitizeFileName(name: string): string {
  const cleaned = name.replace(CONTROLS, "").replace(RESERVED, "_").trim();
  const kept = [...cleaned].slice(0, 120).join("");
  // "." and ".." name directories, not files.
  return /^\.+$/.test(kept) ? "" : kept;
}

export type AttachmentNaming = { index: number; filename: string | null };

export function attachmentLabel(a: AttachmentNaming): string {
  return a.filename ? a.filename : `attachment-${a.index + 1}`;
}

export function defaultAttachmentFileName(a: AttachmentNaming): string {
  return sanitizeFileName(attachmentLabel(a)) || `attachment-${a.index + 1}`;
}

export function defaultEmlFileName(subject: string): string {
  return (sanitizeFileName(subject) || "message") + ".eml";
}

export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${Math.round(bytes / 1024)} KB`;
  return `${(Math.round((bytes / 1048576) * 10) / 10).toFixed(1)} MB`;
}

export function escapePrintText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

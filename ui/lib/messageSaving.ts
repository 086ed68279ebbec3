// Saving a message's attachments and the raw message through the save dialog, and printing a
// conversation's newest message from a hidden frame.
import { imapConfigForAccount } from "./accountsStore";
import { api } from "./api";
import { failureText } from "./concurrency";
import {
  defaultAttachmentFileName,
  defaultEmlFileName,
  type AttachmentNaming,
} from "./messageFiles";
import { buildPrintDocument, type PrintBody, type PrintThread } from "./printDocument";
import { dialog } from "./shellPlugins";
import { toast } from "./toast";

export interface MessageAt {
  accountId: number;
  folderPath: string;
  uid: number;
}

// Answers false when the dialog was cancelled; fails with the text to show. `onStart` runs once
// a path is chosen.
export async function saveAttachment(
  at: MessageAt,
  attachment: AttachmentNaming,
  onStart: () => void = () => {},
): Promise<boolean> {
  try {
    const path = await dialog.save({
      title: "Save attachment",
      defaultPath: defaultAttachmentFileName(attachment),
    });
    if (!path) return false;
    onStart();
    const config = await imapConfigForAccount(at.accountId);
    await api.imapSaveAttachment(config, at.folderPath, at.uid, attachment.index, path);
    return true;
  } catch (error) {
    throw failureText(error);
  }
}

// Reports its outcome in a toast; a cancelled dialog shows nothing.
export async function saveRawMessage(at: MessageAt, subject: string, onStart: () => void) {
  try {
    const path = await dialog.save({
      title: "Save message as .eml",
      defaultPath: defaultEmlFileName(subject),
      filters: [{ name: "Email message", extensions: ["eml"] }],
    });
    if (!path) return;
    onStart();
    const config = await imapConfigForAccount(at.accountId);
    await api.imapSaveRawMessage(config, at.folderPath, at.uid, path);
    toast.success("Message saved as .eml");
  } catch (error) {
    toast.error(`Could not save .eml: ${failureText(error)}`);
  }
}

export const PRINT_FRAME_LINGER_MS = 1000;

export function printThread(thread: PrintThread, body: PrintBody | null | undefined): void {
  const frame = document.createElement("iframe");
  frame.className = "print-frame";
  frame.setAttribute("aria-hidden", "true");
  // No scripts inside; the print dialog counts as a modal.
  frame.setAttribute("sandbox", "allow-same-origin allow-modals");
  frame.addEventListener("load", () => {
    try {
      frame.contentWindow?.focus();
      frame.contentWindow?.print();
    } finally {
      setTimeout(() => frame.remove(), PRINT_FRAME_LINGER_MS);
    }
  });
  frame.srcdoc = buildPrintDocument(thread, body);
  document.body.appendChild(frame);
}

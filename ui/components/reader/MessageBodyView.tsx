import { useMessageBody } from "../../lib/messageBodyStore";
import { AutoHeightMailFrame, MailHtmlFrame } from "./MailHtmlFrame";

export interface MessageBodyViewProps {
  uid: number;
  accountId: number;
  folderPath: string;
  fallbackSnippet: string;
  sized: boolean;
}

export function MessageBodyView({
  uid,
  accountId,
  folderPath,
  fallbackSnippet,
  sized,
}: MessageBodyViewProps) {
  const body = useMessageBody(accountId, folderPath, uid);
  const padded = sized ? "" : " unsized";
  if (body?.html) {
    return sized ? (
      <AutoHeightMailFrame html={body.html} uid={uid} />
    ) : (
      <MailHtmlFrame html={body.html} uid={uid} bottomInset={64} />
    );
  }
  if (body?.text) return <pre className={`message-text${padded}`}>{body.text}</pre>;
  return <p className={`message-fallback${padded}`}>{fallbackSnippet || "No content."}</p>;
}

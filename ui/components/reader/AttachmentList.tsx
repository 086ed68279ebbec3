import { Download, LoaderCircle, Paperclip } from "lucide-react";
import { useState } from "react";

import type { AttachmentInfo } from "../../lib/api";
import { errorText } from "../../lib/concurrency";
import { attachmentLabel, formatAttachmentSize } from "../../lib/messageFiles";
import { saveAttachment, type MessageAt } from "../../lib/messageSaving";

type AttachmentAt = MessageAt & { attachment: AttachmentInfo };

export function AttachmentButton({ attachment, ...at }: AttachmentAt) {
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const label = attachmentLabel(attachment);

  const save = async () => {
    if (saving) return;
    setError(null);
    try {
      await saveAttachment(at, attachment, () => setSaving(true));
    } catch (e) {
      setError(errorText(e));
    } finally {
      setSaving(false);
    }
  };

  return (
    <button
      type="button"
      className={error ? "attachment-button failed" : "attachment-button"}
      title={error ?? `Download ${label}`}
      disabled={saving}
      onClick={() => void save()}
    >
      <span className="attachment-name">{label}</span>
      <span className="attachment-size">{formatAttachmentSize(attachment.size)}</span>
      {saving ? (
        <LoaderCircle size={13} className="spin reader-muted" aria-hidden />
      ) : (
        <Download size={13} className="reader-muted" aria-hidden />
      )}
    </button>
  );
}

export function AttachmentList({
  attachments,
  ...at
}: MessageAt & { attachments: AttachmentInfo[] }) {
  return (
    <div className="attachment-list">
      <Paperclip size={14} className="reader-muted" aria-hidden />
      {attachments.map((a) => (
        <AttachmentButton key={a.index} attachment={a} {...at} />
      ))}
    </div>
  );
}

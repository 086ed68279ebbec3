import { BellOff } from "lucide-react";
import { useState } from "react";

import { api, type UnsubscribeInfo } from "../../lib/api";
import { errorText } from "../../lib/concurrency";
import { parseMailtoUrl } from "../../lib/mailtoUrl";
import { opener } from "../../lib/shellPlugins";
import { toast } from "../../lib/toast";

export interface UnsubscribeBannerProps {
  info: UnsubscribeInfo;
  senderLabel: string;
  onMailto: (to: string, subject: string, body: string) => void;
}

function buttonLabel(info: UnsubscribeInfo, busy: boolean): string {
  if (busy) return "Unsubscribing…";
  if (info.oneClick) return "Unsubscribe";
  if (info.mailto) return "Unsubscribe by email";
  return "Unsubscribe in browser";
}

export function UnsubscribeBanner({ info, senderLabel, onMailto }: UnsubscribeBannerProps) {
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const act = async () => {
    if (busy || done) return;
    setError(null);
    if (info.oneClick && info.http) {
      setBusy(true);
      try {
        await api.unsubscribeOneClick(info.http);
        setDone(true);
        toast.success(`Unsubscribed from ${senderLabel}`);
      } catch (e) {
        setError(errorText(e));
        toast.error(`Unsubscribe failed: ${errorText(e)}`);
      } finally {
        setBusy(false);
      }
      return;
    }
    if (info.mailto) {
      let fields;
      try {
        fields = parseMailtoUrl(info.mailto);
      } catch {
        // An address that cannot be decoded opens nothing.
        return;
      }
      onMailto(fields.to, fields.subject, fields.body);
      return;
    }
    if (info.http) {
      try {
        await opener.openUrl(info.http);
      } catch (e) {
        setError(errorText(e));
        toast.error(`Could not open browser: ${errorText(e)}`);
      }
    }
  };

  return (
    <div className="reader-strip unsubscribe-banner">
      <BellOff size={14} className="reader-strip-icon" aria-hidden />
      <span className="reader-strip-text">
        {done
          ? `You're unsubscribed from ${senderLabel}.`
          : `This is a mailing list. You can stop receiving messages from ${senderLabel}.`}
      </span>
      {!done && (
        <button
          type="button"
          className={busy ? "reader-text-button busy" : "reader-text-button"}
          onClick={() => void act()}
        >
          {buttonLabel(info, busy)}
        </button>
      )}
      {error !== null && (
        <span className="reader-strip-failed" title={error}>
          failed
        </span>
      )}
    </div>
  );
}

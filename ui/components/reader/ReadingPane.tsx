import {
  Archive,
  Ban,
  CircleAlert,
  FileDown,
  Forward,
  LoaderCircle,
  Printer,
  Reply,
  ReplyAll,
  ShieldCheck,
  Star,
  Trash2,
} from "lucide-react";
import { useEffect, useState } from "react";

import { useComposeStore } from "../../lib/composeStore";
import { openReplyFor, type ReplyMode } from "../../lib/replyRequests";
import { useAccountsStore, type Folder } from "../../lib/accountsStore";
import {
  archiveThread,
  markAsNotSpam,
  markAsSpam,
  members,
  toggleStar,
  trashThread,
} from "../../lib/conversationActions";
import { displayNameOf, formatShortDate } from "../../lib/displayFormat";
import { useMailStore } from "../../lib/mailStore";
import {
  fetchBody,
  useBodyError,
  useBodyLoading,
  useMessageBody,
} from "../../lib/messageBodyStore";
import { printThread, saveRawMessage } from "../../lib/messageSaving";
import { bracketedAddress, messageCountText } from "../../lib/readerFormat";
import { settingsStore } from "../../lib/settingsStore";
import { opener } from "../../lib/shellPlugins";
import type { Thread } from "../../lib/threading";
import { Avatar } from "../list/Avatar";
import { AttachmentList } from "./AttachmentList";
import { EmptyReadingPane } from "./EmptyReadingPane";
import { MessageBodyView } from "./MessageBodyView";
import { PaneIconButton, ReplyBarButton } from "./PaneButtons";
import { SnoozeMenu } from "./SnoozeMenu";
import { ThreadMessages, type MailtoHandler } from "./ThreadMessages";
import { UnsubscribeBanner } from "./UnsubscribeBanner";

// Until the compose window exists, a prepared unsubscribe e-mail goes to the system's mail
// program; replying waits for it altogether.

const onMailto: MailtoHandler = (to, subject, body) => {
  const url =
    `mailto:${encodeURIComponent(to)}?subject=${encodeURIComponent(subject)}` +
    `&body=${encodeURIComponent(body)}`;
  opener.openUrl(url).catch((error) => console.warn("mailto open failed:", error));
};

function clearSelectionThen(action: (id: number) => Promise<void>, id: number) {
  settingsStore.getState().selectThread(null);
  // The store reports its own outcome in a toast.
  void action(id).catch(() => {});
}

interface PaneContext {
  thread: Thread;
  accountId: number | null;
  folder: Folder | null;
}

function ToolbarGroups({ thread, accountId, folder }: PaneContext) {
  const path = folder?.path ?? null;
  const body = useMessageBody(accountId, path, thread.id);
  const loading = useBodyLoading(accountId, path, thread.id);
  const [saving, setSaving] = useState(false);

  const saveEml = async () => {
    if (saving || accountId === null || path === null) return;
    await saveRawMessage({ accountId, folderPath: path, uid: thread.id }, thread.subject, () =>
      setSaving(true),
    );
    setSaving(false);
  };

  const spam = folder?.specialUse === "spam";
  return (
    <div className="reader-toolbar">
      <div className="glass pane-button-group">
        <PaneIconButton
          label={thread.isPinned ? "Unstar" : "Star"}
          active={thread.isPinned}
          activeColor="var(--star)"
          onClick={() => void toggleStar(thread.id).catch(() => {})}
        >
          <Star size={15} fill={thread.isPinned ? "currentColor" : "none"} />
        </PaneIconButton>
        <SnoozeMenu thread={thread} />
      </div>
      <div className="glass pane-button-group">
        <PaneIconButton label="Print" disabled={loading} onClick={() => printThread(thread, body)}>
          <Printer size={15} />
        </PaneIconButton>
        <PaneIconButton
          label="Download .eml"
          disabled={saving || accountId === null || folder === null}
          onClick={() => void saveEml()}
        >
          {saving ? <LoaderCircle size={15} className="spin" /> : <FileDown size={15} />}
        </PaneIconButton>
      </div>
      <div className="glass pane-button-group">
        <PaneIconButton
          label="Archive"
          onClick={() => clearSelectionThen(archiveThread, thread.id)}
        >
          <Archive size={15} />
        </PaneIconButton>
        <PaneIconButton label="Trash" onClick={() => clearSelectionThen(trashThread, thread.id)}>
          <Trash2 size={15} />
        </PaneIconButton>
        {spam ? (
          <PaneIconButton
            label="Not spam"
            onClick={() => clearSelectionThen(markAsNotSpam, thread.id)}
          >
            <ShieldCheck size={15} />
          </PaneIconButton>
        ) : (
          <PaneIconButton
            label="Mark as spam"
            onClick={() => clearSelectionThen(markAsSpam, thread.id)}
          >
            <Ban size={15} />
          </PaneIconButton>
        )}
      </div>
    </div>
  );
}

function PaneHeader(ctx: PaneContext) {
  const { thread } = ctx;
  const names = thread.participants.map((p) => displayNameOf(p) || p).join(", ");
  return (
    <header className="reader-header">
      <div className="reader-title-block">
        <h1 className="reader-subject">{thread.subject}</h1>
        <div className="reader-meta">
          {messageCountText(thread.messageCount)} · {names}
        </div>
      </div>
      <ToolbarGroups {...ctx} />
    </header>
  );
}

function SingleMessage({ thread, accountId, folder }: PaneContext) {
  const path = folder?.path ?? null;
  const body = useMessageBody(accountId, path, thread.id);
  const loading = useBodyLoading(accountId, path, thread.id);
  const error = useBodyError(accountId, path, thread.id);
  const first = thread.participants[0] ?? "Unknown";
  const name = displayNameOf(first) || first;

  let content;
  if (loading) {
    content = (
      <div className="reader-centered">
        <LoaderCircle size={16} className="spin" aria-hidden />
        <span className="reader-loading-text">Loading message…</span>
      </div>
    );
  } else if (error !== null) {
    content = (
      <div className="reader-centered column">
        <CircleAlert size={20} className="reader-danger" aria-hidden />
        <span className="reader-error-title">Could not load message</span>
        <span className="reader-error-text">{error}</span>
      </div>
    );
  } else if (accountId !== null && path !== null) {
    content = (
      <MessageBodyView
        uid={thread.id}
        accountId={accountId}
        folderPath={path}
        fallbackSnippet={thread.snippet}
        sized={false}
      />
    );
  } else {
    content = <p className="message-fallback unsized">{thread.snippet || "No content."}</p>;
  }

  return (
    <div className="single-message">
      <div className="sender-row">
        <Avatar name={name} size={40} />
        <div className="sender-text">
          <div className="sender-line">
            <span className="sender-name">{name}</span>
            <span className="sender-address">{bracketedAddress(first)}</span>
          </div>
          <div className="sender-date">{formatShortDate(thread.lastMessageAt)}</div>
        </div>
      </div>
      {body?.unsubscribe && (
        <UnsubscribeBanner info={body.unsubscribe} senderLabel={name} onMailto={onMailto} />
      )}
      {body && body.attachments.length > 0 && accountId !== null && path !== null && (
        <AttachmentList
          attachments={body.attachments}
          accountId={accountId}
          folderPath={path}
          uid={thread.id}
        />
      )}
      <div className="single-message-content">{content}</div>
    </div>
  );
}

function ReplyBar({ thread, accountId, folder }: PaneContext) {
  const account = useAccountsStore((s) => s.accounts.find((a) => a.id === accountId));
  const loading = useBodyLoading(accountId, folder?.path ?? null, thread.id);
  const composeAvailable = useComposeStore((s) => s.available);
  const enabled = composeAvailable && account !== undefined && !loading;
  const open = (mode: ReplyMode) => () => openReplyFor(mode, thread, folder?.path ?? null);
  return (
    <div className="reply-bar scroll-edge-bottom">
      <div className="glass reply-bar-pill">
        <ReplyBarButton disabled={!enabled} onClick={open("reply")} icon={<Reply size={14} />}>
          Reply
        </ReplyBarButton>
        <ReplyBarButton
          disabled={!enabled}
          onClick={open("replyAll")}
          icon={<ReplyAll size={14} />}
        >
          Reply all
        </ReplyBarButton>
        <ReplyBarButton disabled={!enabled} onClick={open("forward")} icon={<Forward size={14} />}>
          Forward
        </ReplyBarButton>
      </div>
    </div>
  );
}

function useBodyRequest(selectedId: number | null, accountId: number | null, path: string | null) {
  useEffect(() => {
    if (selectedId !== null && accountId !== null && path !== null) {
      void fetchBody(accountId, path, selectedId);
    }
  }, [selectedId, accountId, path]);
}

export function ReadingPane() {
  const selectedId = settingsStore((s) => s.selectedThreadId);
  const thread = useMailStore((s) => s.threads.find((t) => t.id === selectedId));
  const accountId = useAccountsStore((s) => s.activeAccountId);
  const folder = useAccountsStore((s) => s.folders.find((f) => f.id === s.activeFolderId) ?? null);
  useBodyRequest(selectedId, accountId, folder?.path ?? null);

  if (!thread) return <EmptyReadingPane />;
  const ctx = { thread, accountId, folder };
  const uids = members(thread);
  const asThread = uids.length > 1 && accountId !== null && folder !== null;
  return (
    <section className="pane-reader reader fade-in" aria-label="Reading pane">
      <PaneHeader {...ctx} />
      <div className="reader-body">
        {asThread ? (
          <ThreadMessages
            key={thread.id}
            thread={thread}
            uids={uids}
            accountId={accountId}
            folder={folder}
            onMailto={onMailto}
          />
        ) : (
          <SingleMessage {...ctx} />
        )}
      </div>
      <ReplyBar {...ctx} />
    </section>
  );
}

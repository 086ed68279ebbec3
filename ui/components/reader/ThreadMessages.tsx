import { ChevronUp, CircleAlert, LoaderCircle } from "lucide-react";
import { useEffect, useRef, useState, type Ref } from "react";

import type { Folder } from "../../lib/accountsStore";
import { displayNameOf, formatShortDate } from "../../lib/displayFormat";
import { fetchBody, useBodyError, useMessageBody } from "../../lib/messageBodyStore";
import { bracketedAddress } from "../../lib/readerFormat";
import { loadThreadMemberSummaries, type MemberSummary } from "../../lib/threadMembers";
import type { Thread } from "../../lib/threading";
import { Avatar } from "../list/Avatar";
import { AttachmentList } from "./AttachmentList";
import { MessageBodyView } from "./MessageBodyView";
import { UnsubscribeBanner } from "./UnsubscribeBanner";

export type MailtoHandler = (to: string, subject: string, body: string) => void;

export interface MessageCardProps {
  uid: number;
  sender: string;
  dateMs: number;
  snippet: string;
  unread: boolean;
  expanded: boolean;
  onToggle: () => void;
  onRetry: () => void;
  accountId: number;
  folderPath: string;
  onMailto: MailtoHandler;
  cardRef?: Ref<HTMLDivElement>;
}

function CardBody(p: MessageCardProps & { name: string }) {
  const body = useMessageBody(p.accountId, p.folderPath, p.uid);
  const error = useBodyError(p.accountId, p.folderPath, p.uid);
  if (body) {
    return (
      <>
        {body.unsubscribe && (
          <UnsubscribeBanner info={body.unsubscribe} senderLabel={p.name} onMailto={p.onMailto} />
        )}
        {body.attachments.length > 0 && (
          <AttachmentList
            attachments={body.attachments}
            accountId={p.accountId}
            folderPath={p.folderPath}
            uid={p.uid}
          />
        )}
        <MessageBodyView
          uid={p.uid}
          accountId={p.accountId}
          folderPath={p.folderPath}
          fallbackSnippet={p.snippet}
          sized
        />
      </>
    );
  }
  if (error !== null) {
    return (
      <div className="card-status">
        <CircleAlert size={14} className="reader-danger" aria-hidden />
        <span className="card-status-text" title={error}>
          Could not load message
        </span>
        <button type="button" className="reader-text-button" onClick={p.onRetry}>
          Retry
        </button>
      </div>
    );
  }
  return (
    <div className="card-status">
      <LoaderCircle size={14} className="spin" aria-hidden />
      <span className="card-status-text">Loading message…</span>
    </div>
  );
}

export function MessageCard(p: MessageCardProps) {
  const name = displayNameOf(p.sender) || p.sender;
  const date = p.dateMs ? formatShortDate(p.dateMs) : "";
  if (!p.expanded) {
    return (
      <div ref={p.cardRef} className="message-card collapsed">
        <button type="button" className="card-head" title="Expand message" onClick={p.onToggle}>
          <Avatar name={name} size={28} />
          <span className={p.unread ? "card-name unread" : "card-name"}>{name}</span>
          <span className="card-snippet">{p.snippet}</span>
          <span className="card-date">{date}</span>
        </button>
      </div>
    );
  }
  return (
    <div ref={p.cardRef} className="message-card expanded">
      <button type="button" className="card-head" title="Collapse message" onClick={p.onToggle}>
        <Avatar name={name} size={36} />
        <span className="card-who">
          <span className="card-line">
            <span className="card-name-expanded">{name}</span>
            <span className="card-address">{bracketedAddress(p.sender)}</span>
          </span>
          {date && <span className="card-date-expanded">{date}</span>}
        </span>
        <ChevronUp size={14} className="reader-muted" aria-hidden />
      </button>
      <CardBody {...p} name={name} />
    </div>
  );
}

export interface ThreadMessagesProps {
  thread: Thread;
  uids: number[];
  accountId: number;
  folder: Folder;
  onMailto: MailtoHandler;
}

function cardData(thread: Thread, uid: number, summary: MemberSummary | undefined) {
  const newest = uid === thread.id;
  return {
    sender: summary?.fromAddress ?? (newest ? (thread.participants[0] ?? "Unknown") : "Unknown"),
    dateMs:
      summary?.receivedAt != null ? summary.receivedAt * 1000 : newest ? thread.lastMessageAt : 0,
    snippet: summary?.snippet ?? (newest ? thread.snippet : ""),
    unread: summary?.isUnread ?? false,
  };
}

function useMemberSummaries(folderId: number, uids: number[]) {
  const [summaries, setSummaries] = useState<Map<number, MemberSummary>>(new Map());
  const uidsKey = uids.join(",");
  useEffect(() => {
    let current = true;
    loadThreadMemberSummaries(folderId, uidsKey === "" ? [] : uidsKey.split(",").map(Number))
      .then((map) => {
        if (current) setSummaries(map);
      })
      .catch(() => {
        if (current) setSummaries(new Map());
      });
    return () => {
      current = false;
    };
  }, [folderId, uidsKey]);
  return summaries;
}

export function ThreadMessages({ thread, uids, accountId, folder, onMailto }: ThreadMessagesProps) {
  const [expanded, setExpanded] = useState<Set<number>>(() => new Set([thread.id]));
  const summaries = useMemberSummaries(thread.folderId, uids);
  const newestRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const timer = setTimeout(() =>
      newestRef.current?.scrollIntoView?.({ block: "start", behavior: "auto" }),
    );
    return () => clearTimeout(timer);
  }, []);

  const toggle = (uid: number) => {
    if (expanded.has(uid)) {
      setExpanded((s) => new Set([...s].filter((x) => x !== uid)));
    } else {
      void fetchBody(accountId, folder.path, uid);
      setExpanded((s) => new Set([...s, uid]));
    }
  };

  return (
    <div className="thread-messages">
      {[...uids].reverse().map((uid) => (
        <MessageCard
          key={uid}
          uid={uid}
          {...cardData(thread, uid, summaries.get(uid))}
          expanded={expanded.has(uid)}
          onToggle={() => toggle(uid)}
          onRetry={() => void fetchBody(accountId, folder.path, uid)}
          accountId={accountId}
          folderPath={folder.path}
          onMailto={onMailto}
          cardRef={uid === thread.id ? newestRef : undefined}
        />
      ))}
      <div className="thread-messages-end" />
    </div>
  );
}

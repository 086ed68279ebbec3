import { CheckCheck, FileUp, RefreshCw } from "lucide-react";

import { joinClassNames } from "../../lib/classNames";
import { markManyRead } from "../../lib/conversationActions";
import { settingsStore } from "../../lib/settingsStore";
import { ListFilterMenu, ListSortMenu } from "./ListHeaderMenu";
import { ListSearchBox } from "./ListSearchBox";

export interface ListHeaderProps {
  title: string;
  loading: boolean;
  conversationCount: number;
  unreadCount: number;
  unreadInView: number[];
  canRefresh: boolean;
  onRefresh: () => void;
  // Absent for a folder without rows in the local store.
  onImport: (() => void) | null;
  importing: boolean;
}

function subtitle({ loading, conversationCount, unreadCount }: ListHeaderProps): string {
  if (loading) return "Loading…";
  const base = `${conversationCount} conversations`;
  return unreadCount > 0 ? `${base} · ${unreadCount} unread` : base;
}

export function ListHeader(props: ListHeaderProps) {
  const listFilter = settingsStore((s) => s.listFilter);
  const listSort = settingsStore((s) => s.listSort);
  const setListFilter = settingsStore((s) => s.setListFilter);
  const setListSort = settingsStore((s) => s.setListSort);
  const { loading, unreadInView, importing, onImport } = props;
  const markTitle =
    unreadInView.length === 0 ? "Nothing unread in view" : `Mark ${unreadInView.length} as read`;
  return (
    <div className="list-header">
      <div className="list-title">
        <div className="list-title-text">{props.title}</div>
        <div className="list-subtitle">{subtitle(props)}</div>
      </div>
      <ListSearchBox />
      <div className="list-tools">
        <button
          type="button"
          className="list-tool"
          title="Refresh"
          aria-label="Refresh"
          disabled={loading}
          onClick={() => props.canRefresh && props.onRefresh()}
        >
          <RefreshCw size={15} className={joinClassNames(loading && "spin")} aria-hidden="true" />
        </button>
        {onImport && (
          <button
            type="button"
            className="list-tool"
            title="Import .eml files"
            aria-label="Import .eml files"
            disabled={importing}
            onClick={onImport}
          >
            <FileUp size={15} className={joinClassNames(importing && "pulse")} aria-hidden="true" />
          </button>
        )}
        <button
          type="button"
          className="list-tool"
          title={markTitle}
          aria-label={markTitle}
          disabled={unreadInView.length === 0}
          onClick={() => void markManyRead(unreadInView)}
        >
          <CheckCheck size={15} aria-hidden="true" />
        </button>
        <ListFilterMenu value={listFilter} onChange={setListFilter} />
        <ListSortMenu value={listSort} onChange={setListSort} />
      </div>
    </div>
  );
}

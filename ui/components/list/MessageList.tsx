// The middle column: the active folder's conversations, narrowed and ordered by the list's view
// state, with the row menu, the bulk bar and the .eml import.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useShallow } from "zustand/react/shallow";

import { useAccountsStore } from "../../lib/accountsStore";
import { toggleImportance, toggleStar } from "../../lib/conversationActions";
import { importEmlFiles } from "../../lib/emlImport";
import { fetchAllUnread, fetchFolder, loadMore, useMailStore } from "../../lib/mailStore";
import { settingsStore } from "../../lib/settingsStore";
import { deriveListViews, needsUnreadFetch, rowClickAction } from "../../lib/threadListView";
import type { Thread } from "../../lib/threading";
import { useGrowingCount } from "../../lib/useGrowingCount";
import { BulkActionBar } from "./BulkActionBar";
import { CategoryTabs } from "./CategoryTabs";
import { ListErrorState } from "./ListErrorState";
import { ListHeader } from "./ListHeader";
import { ThreadContextMenu, type ContextMenuState } from "./ThreadContextMenu";
import { ThreadRow } from "./ThreadRow";

interface RowHandlers {
  click(id: number, event: MouseEvent): void;
  toggleCheck(id: number): void;
  contextMenu(thread: Thread, event: MouseEvent): void;
}

// A star or flag refused by the server is rolled back and reported by the store.
const quietly = (p: Promise<unknown>) => void p.catch(() => {});

// Each row follows its own selected and checked state, so moving the selection redraws two
// rows, not the list.
const ListRow = memo(function ListRow({
  thread,
  handlers,
}: {
  thread: Thread;
  handlers: RowHandlers;
}) {
  // One subscription per row: bit 1 open in the reading pane, bit 2 in the multiple selection.
  const marks = settingsStore(
    (s) => (s.selectedThreadId === thread.id ? 1 : 0) | (s.selectedIds.includes(thread.id) ? 2 : 0),
  );
  return (
    <ThreadRow
      thread={thread}
      selected={(marks & 1) !== 0}
      checked={(marks & 2) !== 0}
      onClick={(e) => handlers.click(thread.id, e)}
      onToggleCheck={() => handlers.toggleCheck(thread.id)}
      onToggleStar={() => quietly(toggleStar(thread.id))}
      onToggleImportance={() => quietly(toggleImportance(thread.id))}
      onContextMenu={(e) => handlers.contextMenu(thread, e)}
    />
  );
});

function emptyText(tab: string, loadingMore: boolean): string {
  if (tab !== "unread") return "No conversations in this folder.";
  return loadingMore ? "Loading unread messages…" : "No unread conversations found.";
}

export function MessageList() {
  const { threads, loading, loadingMore, hasMore, error } = useMailStore(
    useShallow((s) => ({
      threads: s.threads,
      loading: s.loading,
      loadingMore: s.loadingMore,
      hasMore: s.hasMore,
      error: s.error,
    })),
  );
  const accountId = useAccountsStore((s) => s.activeAccountId);
  const folder = useAccountsStore((s) => s.folders.find((f) => f.id === s.activeFolderId));
  const view = settingsStore(
    useShallow((s) => ({
      activeCategory: s.activeCategory,
      starredView: s.starredView,
      listFilter: s.listFilter,
      listSort: s.listSort,
      listQuery: s.listQuery,
    })),
  );
  const selectedCount = settingsStore((s) => s.selectedIds.length);
  const views = useMemo(() => deriveListViews(threads, view), [threads, view]);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [importing, setImporting] = useState(false);

  const folderId = folder?.id ?? null;
  const folderPath = folder?.path ?? null;
  const known = accountId !== null && folderId !== null && folderPath !== null;

  const refresh = useCallback(() => {
    if (accountId !== null && folderId !== null && folderPath !== null)
      void fetchFolder(accountId, folderPath, folderId);
  }, [accountId, folderId, folderPath]);

  // Shown anew, or another folder: fetch it and drop the multiple selection.
  useEffect(() => {
    refresh();
    settingsStore.getState().clearSelection();
  }, [refresh]);

  // One fetch of the folder's remaining unread mail per visit of the Unread tab.
  const unreadFetchDone = useRef(false);
  useEffect(() => {
    unreadFetchDone.current = false;
  }, [accountId, folderId, view.activeCategory]);
  const unreadLoaded = views.counts.all;
  const folderUnread = folder?.unreadCount;
  useEffect(() => {
    if (view.activeCategory !== "unread" || unreadFetchDone.current) return;
    if (loading || loadingMore || accountId === null || folderId === null || folderPath === null)
      return;
    unreadFetchDone.current = true;
    if (needsUnreadFetch(folderUnread, unreadLoaded))
      void fetchAllUnread(accountId, folderPath, folderId);
  }, [
    view.activeCategory,
    loading,
    loadingMore,
    accountId,
    folderId,
    folderPath,
    folderUnread,
    unreadLoaded,
  ]);

  const orderRef = useRef(views.visibleIds);
  orderRef.current = views.visibleIds;
  const handlers = useMemo<RowHandlers>(
    () => ({
      click(id, event) {
        const s = settingsStore.getState();
        const action = rowClickAction(event);
        if (action !== "open") event.preventDefault();
        if (action === "range") s.selectRange(id, orderRef.current);
        else if (action === "toggle") s.toggleSelection(id);
        else {
          s.clearSelection();
          s.selectThread(id);
        }
      },
      toggleCheck: (id) => settingsStore.getState().toggleSelection(id),
      contextMenu(thread, event) {
        event.preventDefault();
        setMenu({ thread, x: event.clientX, y: event.clientY });
      },
    }),
    [],
  );
  const closeMenu = useCallback(() => setMenu(null), []);

  const title = view.starredView ? "Starred" : (folder?.name ?? "Inbox");
  const rendered = useGrowingCount(views.visibleIds.length, `${accountId}:${folderId}`);
  const pinned = views.pinned.slice(0, rendered);
  const main = views.main.slice(0, Math.max(0, rendered - pinned.length));
  const rows = (list: readonly Thread[]) =>
    list.map((t) => <ListRow key={t.id} thread={t} handlers={handlers} />);

  return (
    <section className="pane-list message-list" aria-label="Message list">
      <div className="message-list-scroll">
        <div className="scroll-edge list-top">
          <ListHeader
            title={title}
            loading={loading}
            conversationCount={views.filtered.length}
            unreadCount={views.counts.all}
            unreadInView={views.unreadInView}
            canRefresh={known}
            onRefresh={refresh}
            onImport={folder && folder.id > 0 ? () => void importEmlFiles(setImporting) : null}
            importing={importing}
          />
          <CategoryTabs counts={views.counts} />
        </div>
        {error !== null && <ListErrorState message={error} onRetry={refresh} />}
        {pinned.length > 0 && (
          <div className="list-section">
            <h3 className="list-section-heading">Pinned</h3>
            {rows(pinned)}
          </div>
        )}
        {views.main.length > 0 ? (
          <div className="list-section">
            {pinned.length > 0 && <h3 className="list-section-heading">Inbox</h3>}
            {rows(main)}
          </div>
        ) : (
          !loading &&
          error === null && (
            <div className="list-empty">{emptyText(view.activeCategory, loadingMore)}</div>
          )
        )}
        {hasMore && known && !loading && (
          <div className="list-more">
            <button
              type="button"
              className="list-more-button"
              disabled={loadingMore}
              onClick={() => void loadMore(accountId, folderPath, folderId)}
            >
              {loadingMore ? "Loading…" : "Load older messages"}
            </button>
          </div>
        )}
      </div>
      {selectedCount > 0 && <BulkActionBar count={selectedCount} />}
      {menu && <ThreadContextMenu state={menu} onClose={closeMenu} />}
    </section>
  );
}

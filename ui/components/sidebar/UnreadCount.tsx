import { unreadCountText } from "../../lib/sidebarFolders";

// Capped on screen, exact for assistive technology.
export function UnreadCount({ count }: { count: number }) {
  return (
    <span className="unread-count" aria-label={`${count} unread`}>
      <span aria-hidden="true">{unreadCountText(count)}</span>
    </span>
  );
}

import {
  Archive,
  Clock,
  FileText,
  Folder,
  Inbox,
  Send,
  ShieldAlert,
  Star,
  Trash2,
  type LucideIcon,
} from "lucide-react";

import type { FolderIcon as FolderIconName } from "../../lib/sidebarFolders";

const ICONS: Record<FolderIconName, LucideIcon> = {
  inbox: Inbox,
  send: Send,
  "file-text": FileText,
  archive: Archive,
  trash: Trash2,
  "shield-alert": ShieldAlert,
  clock: Clock,
  star: Star,
  folder: Folder,
};

export function FolderIcon({ icon, size = 15 }: { icon: FolderIconName; size?: number }) {
  const Icon = ICONS[icon];
  return <Icon size={size} aria-hidden="true" data-icon={icon} />;
}

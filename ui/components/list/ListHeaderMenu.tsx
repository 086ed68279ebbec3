import { Check, ChevronDown, SlidersHorizontal } from "lucide-react";
import { useCallback, useRef, useState, type ReactNode } from "react";

import { joinClassNames } from "../../lib/classNames";
import type { ListFilter, ListSort } from "../../lib/settingsStore";
import { useDismiss } from "../../lib/useDismiss";

export interface HeaderMenuItem<V extends string> {
  value: V;
  label: string;
}

export interface ListHeaderMenuProps<V extends string> {
  title: string;
  triggerClassName: string;
  trigger: ReactNode;
  items: readonly HeaderMenuItem<V>[];
  value: V;
  onChange: (value: V) => void;
}

// A trigger and its item list; a press outside or Escape closes the list.
export function ListHeaderMenu<V extends string>({
  title,
  triggerClassName,
  trigger,
  items,
  value,
  onChange,
}: ListHeaderMenuProps<V>) {
  const [open, setOpen] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);

  const close = useCallback(() => setOpen(false), []);
  useDismiss(boxRef, open, close);

  return (
    <div ref={boxRef} className="list-menu-box">
      <button
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="menu"
        aria-expanded={open}
        className={triggerClassName}
        onClick={() => setOpen((o) => !o)}
      >
        {trigger}
      </button>
      {open && (
        <div role="menu" aria-label={title} className="list-menu glass-surface glass-in">
          {items.map((item) => (
            <button
              key={item.value}
              type="button"
              role="menuitem"
              className="list-menu-item"
              onClick={() => {
                onChange(item.value);
                setOpen(false);
              }}
            >
              <span className="list-menu-check">
                {item.value === value && <Check size={13} aria-hidden="true" />}
              </span>
              {item.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

const FILTER_ITEMS: readonly HeaderMenuItem<ListFilter>[] = [
  { value: "all", label: "All" },
  { value: "unread", label: "Unread only" },
  { value: "attachments", label: "Has attachments" },
];

const SORT_ITEMS: readonly HeaderMenuItem<ListSort>[] = [
  { value: "newest", label: "Newest" },
  { value: "oldest", label: "Oldest" },
];

export interface MenuValueProps<V> {
  value: V;
  onChange: (value: V) => void;
}

export function ListFilterMenu({ value, onChange }: MenuValueProps<ListFilter>) {
  return (
    <ListHeaderMenu
      title="Filters"
      triggerClassName={joinClassNames("list-tool", value !== "all" && "is-accent")}
      trigger={<SlidersHorizontal size={15} aria-hidden="true" />}
      items={FILTER_ITEMS}
      value={value}
      onChange={onChange}
    />
  );
}

export function ListSortMenu({ value, onChange }: MenuValueProps<ListSort>) {
  const label = SORT_ITEMS.find((i) => i.value === value)?.label ?? "Newest";
  return (
    <ListHeaderMenu
      title="Sort"
      triggerClassName="list-sort-trigger"
      trigger={
        <>
          <span>{label}</span>
          <ChevronDown size={13} aria-hidden="true" />
        </>
      }
      items={SORT_ITEMS}
      value={value}
      onChange={onChange}
    />
  );
}

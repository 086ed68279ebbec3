// The window's single-key shortcuts as a pure decision: one key press and a snapshot of the
// stores in, the store actions to run out. The listener applies the answer; null leaves the key
// to the page (its default is not suppressed).

export type Category = "all" | "unread" | "people" | "newsletters" | "notifications";

export const CATEGORY_CYCLE: readonly Category[] = [
  "all",
  "unread",
  "people",
  "newsletters",
  "notifications",
];

export interface ShortcutThread {
  id: number;
  isPinned: boolean;
  hasUnread: boolean;
  category: string;
}

export interface CachedBody {
  html: string | null;
  text: string | null;
}

export interface ShortcutSnapshot<T extends ShortcutThread = ShortcutThread> {
  settingsOpen: boolean;
  composeActive: boolean;
  starredView: boolean;
  activeCategory: string;
  selectedThreadId: number | null;
  selectedIds: readonly number[];
  selectionAnchorId: number | null;
  // Newest first, as the mail store keeps them.
  threads: readonly T[];
  activeAccount: { email: string; signatureHtml: string | null } | null;
  bodies: Readonly<Record<number, CachedBody | undefined>>;
}

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  // The target is a text field, a select or editable content.
  editableTarget: boolean;
}

export type ShortcutAction<T extends ShortcutThread = ShortcutThread> =
  | { name: "quit" }
  | { name: "focusSearch" }
  | { name: "setActiveCategory"; category: Category }
  | { name: "selectThread"; id: number | null }
  | { name: "selectRange"; id: number; orderedIds: number[] }
  | { name: "toggleSelection"; id: number }
  | { name: "clearSelection" }
  | { name: "openCompose"; signatureHtml: string | null }
  | {
      name: "openReply" | "openForward";
      thread: T;
      html: string | null;
      text: string | null;
      signatureHtml: string | null;
    }
  | {
      name: "openReplyAll";
      thread: T;
      html: string | null;
      text: string | null;
      ownAddress: string;
      signatureHtml: string | null;
    }
  | { name: "archiveMany" | "trashMany" | "toggleStarMany"; ids: number[] }
  | {
      name: "archiveThread" | "trashThread" | "toggleStar" | "toggleImportance" | "openMove";
      id: number;
    };

// The element the search shortcuts focus.
export const SEARCH_FIELD_ID = "ostrel-titlebar-search";

export function isEditableTarget(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  if (["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName)) return true;
  return target instanceof HTMLElement && target.isContentEditable === true;
}

export function keyPressOf(e: KeyboardEvent): KeyPress {
  const { key, ctrlKey, metaKey, shiftKey, altKey } = e;
  return { key, ctrlKey, metaKey, shiftKey, altKey, editableTarget: isEditableTarget(e.target) };
}

// Focuses the list's search field and selects its text; nothing when it is not on the page.
export function focusSearchField(doc: Document): void {
  const field = doc.getElementById(SEARCH_FIELD_ID);
  if (!(field instanceof HTMLInputElement)) return;
  field.focus();
  field.select();
}

// The order the arrow keys walk: starred first (outside the starred view), then the active
// category, in the store's order whatever the list shows.
export function keyboardOrder<T extends ShortcutThread>(
  threads: readonly T[],
  starredView: boolean,
  activeCategory: string,
): T[] {
  if (starredView) return threads.filter((t) => t.isPinned);
  const pinned = threads.filter((t) => t.isPinned);
  const rest = threads.filter((t) => !t.isPinned && inCategory(t, activeCategory));
  return [...pinned, ...rest];
}

function inCategory(t: ShortcutThread, category: string): boolean {
  if (category === "all") return true;
  if (category === "unread") return t.hasUnread;
  return t.category === category;
}

export function nextCategory(current: string, step: 1 | -1): Category {
  const at = Math.max(0, CATEGORY_CYCLE.indexOf(current as Category));
  const n = CATEGORY_CYCLE.length;
  return CATEGORY_CYCLE[(at + step + n) % n];
}

// One place after (or before) `id` in the order; the first when `id` is not in it; clamped at
// both ends.
function stepFrom<T extends ShortcutThread>(
  order: readonly T[],
  id: number | null,
  step: 1 | -1,
): T {
  const at = id === null ? -1 : order.findIndex((t) => t.id === id);
  if (at < 0) return order[0];
  return order[Math.min(order.length - 1, Math.max(0, at + step))];
}

const isCtrlChord = (k: KeyPress, letter: string) =>
  (k.ctrlKey || k.metaKey) && !k.shiftKey && !k.altKey && k.key.toLowerCase() === letter;

export function shortcutActions<T extends ShortcutThread>(
  k: KeyPress,
  s: ShortcutSnapshot<T>,
): ShortcutAction<T>[] | null {
  if (isCtrlChord(k, "q")) return [{ name: "quit" }];
  if (isCtrlChord(k, "k")) return [{ name: "focusSearch" }];
  if (k.editableTarget || k.ctrlKey || k.metaKey || k.altKey) return null;
  if (s.composeActive || s.settingsOpen) return null;

  const order = keyboardOrder(s.threads, s.starredView, s.activeCategory);
  if (k.shiftKey) {
    const step = shiftStep(k.key);
    if (step !== 0) {
      if (order.length === 0) return null;
      const anchor = s.selectionAnchorId ?? s.selectedThreadId ?? order[0].id;
      const target = stepFrom(order, anchor, step);
      return [{ name: "selectRange", id: target.id, orderedIds: order.map((t) => t.id) }];
    }
    if (k.key !== "!" && k.key !== "#") return null;
  }
  return singleKey(k.key, s, order);
}

function shiftStep(key: string): 1 | -1 | 0 {
  if (key === "ArrowDown" || key === "j" || key === "J") return 1;
  if (key === "ArrowUp" || key === "k" || key === "K") return -1;
  return 0;
}

function singleKey<T extends ShortcutThread>(
  key: string,
  s: ShortcutSnapshot<T>,
  order: T[],
): ShortcutAction<T>[] | null {
  const current = s.threads.find((t) => t.id === s.selectedThreadId) ?? null;
  const multi = s.selectedIds.length > 0 ? [...s.selectedIds] : null;
  const select = (t: T): ShortcutAction<T>[] => [{ name: "selectThread", id: t.id }];
  const signatureHtml = s.activeAccount?.signatureHtml ?? null;
  const body = current ? s.bodies[current.id] : undefined;
  const quoted = { html: body?.html ?? null, text: body?.text ?? null, signatureHtml };
  const back: ShortcutAction<T>[] = multi
    ? [{ name: "clearSelection" }]
    : s.selectedThreadId !== null
      ? [{ name: "selectThread", id: null }]
      : [];

  switch (key) {
    case "ArrowRight":
      return [{ name: "setActiveCategory", category: nextCategory(s.activeCategory, 1) }];
    case "ArrowLeft":
      return [{ name: "setActiveCategory", category: nextCategory(s.activeCategory, -1) }];
    case "ArrowDown":
    case "j":
      return order.length ? select(stepFrom(order, current?.id ?? null, 1)) : null;
    case "ArrowUp":
    case "k":
      return order.length ? select(stepFrom(order, current?.id ?? null, -1)) : null;
    case "Home":
      return order.length ? select(order[0]) : null;
    case "End":
      return order.length ? select(order[order.length - 1]) : null;
    case "Enter":
    case "o":
      return !current && order.length ? select(order[0]) : null;
    case "u":
      return back;
    case "Escape":
      return back.length ? back : null;
    case "/":
      return [{ name: "focusSearch" }];
    case "x": {
      const target = current ?? order[0];
      return target ? [{ name: "toggleSelection", id: target.id }] : null;
    }
    case "c":
      return [{ name: "openCompose", signatureHtml }];
    case "r":
      return current ? [{ name: "openReply", thread: current, ...quoted }] : null;
    case "a":
      return current && s.activeAccount
        ? [{ name: "openReplyAll", thread: current, ...quoted, ownAddress: s.activeAccount.email }]
        : null;
    case "f":
      return current ? [{ name: "openForward", thread: current, ...quoted }] : null;
    case "e":
      return removal("archiveMany", "archiveThread", multi, current);
    case "#":
    case "Delete":
      return removal("trashMany", "trashThread", multi, current);
    case "s":
      if (multi) return [{ name: "toggleStarMany", ids: multi }];
      return current ? [{ name: "toggleStar", id: current.id }] : [];
    case "!":
      return current ? [{ name: "toggleImportance", id: current.id }] : null;
    case "m":
      return current ? [{ name: "openMove", id: current.id }] : null;
    default:
      return null;
  }
}

// Archive and trash take the whole multi-selection (cleared first), else the open conversation
// (closed first, so the reading pane does not show a conversation on its way out).
function removal<T extends ShortcutThread>(
  many: "archiveMany" | "trashMany",
  one: "archiveThread" | "trashThread",
  multi: number[] | null,
  current: T | null,
): ShortcutAction<T>[] {
  if (multi) return [{ name: "clearSelection" }, { name: many, ids: multi }];
  if (current)
    return [
      { name: "selectThread", id: null },
      { name: one, id: current.id },
    ];
  return [];
}

// The action variant that carries the name N (some variants carry several names).
type ActionNamed<T extends ShortcutThread, N> =
  ShortcutAction<T> extends infer A
    ? A extends { name: infer M }
      ? N extends M
        ? A
        : never
      : never
    : never;

// One handler per action name; the listener passes the stores' actions here.
export type ShortcutEffects<T extends ShortcutThread = ShortcutThread> = {
  [N in ShortcutAction<T>["name"]]: (action: ActionNamed<T, N>) => unknown;
};

// Runs the actions in order. A handler's promise is not awaited: the store actions report
// their own outcome.
export function runShortcutActions<T extends ShortcutThread>(
  actions: readonly ShortcutAction<T>[],
  effects: ShortcutEffects<T>,
): void {
  for (const action of actions) (effects[action.name] as (a: ShortcutAction<T>) => unknown)(action);
}

// The visible toasts. Each toast's timer is fixed when it is pushed: later updates change what
// it shows, never how long it stays.
import { create } from "zustand";

export type ToastKind = "info" | "success" | "error";

export interface ToastAction {
  label: string;
  onClick: () => void;
}

export interface Toast {
  id: number;
  kind: ToastKind;
  message: string;
  action?: ToastAction;
  durationMs: number;
}

export interface ToastInput {
  kind: ToastKind;
  message: string;
  action?: ToastAction;
  durationMs?: number;
}

export const DEFAULT_DURATION_MS = 3200;
export const ERROR_DURATION_MS = 15000;

interface ToastState {
  toasts: Toast[];
  push: (input: ToastInput) => number;
  update: (id: number, patch: Partial<Omit<Toast, "id">>) => void;
  dismiss: (id: number) => void;
}

// Ids are unique for the page's life, never reused.
let lastId = 0;

export const useToastStore = create<ToastState>((set, get) => ({
  toasts: [],
  push: ({ kind, message, action, durationMs }) => {
    const duration = durationMs ?? (kind === "error" ? ERROR_DURATION_MS : DEFAULT_DURATION_MS);
    const id = ++lastId;
    set((s) => ({ toasts: [...s.toasts, { id, kind, message, action, durationMs: duration }] }));
    if (duration > 0) setTimeout(() => get().dismiss(id), duration);
    return id;
  },
  update: (id, patch) =>
    set((s) =>
      s.toasts.some((t) => t.id === id)
        ? { toasts: s.toasts.map((t) => (t.id === id ? { ...t, ...patch, id } : t)) }
        : s,
    ),
  dismiss: (id) =>
    set((s) =>
      s.toasts.some((t) => t.id === id) ? { toasts: s.toasts.filter((t) => t.id !== id) } : s,
    ),
}));

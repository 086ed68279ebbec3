// What every part of the front end calls to report an outcome.
import { useToastStore, type Toast, type ToastInput } from "./toastStore";

const store = () => useToastStore.getState();

export const toast = {
  info: (message: string) => store().push({ kind: "info", message }),
  success: (message: string) => store().push({ kind: "success", message }),
  error: (message: string) => store().push({ kind: "error", message }),
  push: (input: ToastInput) => store().push(input),
  update: (id: number, patch: Partial<Omit<Toast, "id">>) => store().update(id, patch),
  dismiss: (id: number) => store().dismiss(id),
};

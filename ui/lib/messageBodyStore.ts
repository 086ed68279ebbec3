// The fetched bodies of conversations, keyed by conversation id (the UID of its newest message).
// A conversation whose body was never fetched has no entry.
import { create } from "zustand";

export interface FetchedBody {
  html: string | null;
  text: string | null;
}

interface MessageBodyState {
  bodies: Record<number, FetchedBody>;
}

export const useMessageBodyStore = create<MessageBodyState>()(() => ({ bodies: {} }));

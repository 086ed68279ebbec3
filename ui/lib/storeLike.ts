// The part of a state store that page-wide services need: a snapshot and change subscriptions.
export interface StoreLike<S> {
  getState(): S;
  subscribe(listener: (state: S, previous: S) => void): () => void;
}

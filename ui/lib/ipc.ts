// The page's side of the shell bridge: calls go out as {cmd, args} and come back as
// {ok, value} or {ok, error}; events and channel messages arrive as JSON text.

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __ostrelReceive?: (text: string) => void;
  }
}

export type Transport = (cmd: string, args: Record<string, unknown>) => Promise<Reply>;

function webkitTransport(): Transport {
  return async (cmd, args) => {
    const handler = window.webkit?.messageHandlers?.ostrel;
    if (!handler) return { ok: false, error: "the shell bridge is not available" };
    // The call travels as its JSON text (channels as their reference text): far quicker to carry
    // across than an object graph.
    return (await handler.postMessage(JSON.stringify({ cmd, args }))) as Reply;
  };
}

let transport: Transport | null = null;

// Tests swap the transport for a fake core.
export function setTransport(t: Transport | null): void {
  transport = t;
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const send = transport ?? webkitTransport();
  const reply = await send(cmd, args);
  if (reply.ok) return reply.value as T;
  throw reply.error;
}

type EventHandler = (event: { event: string; payload: unknown }) => void;
const eventHandlers = new Map<string, Set<EventHandler>>();

export function listen(event: string, handler: EventHandler): () => void {
  let set = eventHandlers.get(event);
  if (!set) {
    set = new Set();
    eventHandlers.set(event, set);
  }
  set.add(handler);
  return () => set.delete(handler);
}

// A channel the core sends messages on; they reach the callback in the order sent.
export class Channel<T> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};
  private next = 0;
  private pending = new Map<number, T>();

  constructor(onmessage?: (message: T) => void) {
    this.id = nextChannelId++;
    if (onmessage) this.onmessage = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  deliver(index: number | undefined, message: T): void {
    if (index === undefined) {
      this.onmessage(message);
      return;
    }
    this.pending.set(index, message);
    while (this.pending.has(this.next)) {
      const m = this.pending.get(this.next) as T;
      this.pending.delete(this.next);
      this.next += 1;
      this.onmessage(m);
    }
  }

  close(): void {
    channels.delete(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

let nextChannelId = 1;
const channels = new Map<number, Channel<unknown>>();

interface Incoming {
  kind: "event" | "channel";
  event?: string;
  payload?: unknown;
  id?: number;
  index?: number;
  message?: unknown;
}

export function receive(text: string): void {
  let msg: Incoming;
  try {
    msg = JSON.parse(text) as Incoming;
  } catch {
    return;
  }
  if (msg.kind === "event" && msg.event) {
    for (const h of eventHandlers.get(msg.event) ?? [])
      h({ event: msg.event, payload: msg.payload });
  } else if (msg.kind === "channel" && msg.id !== undefined) {
    channels.get(msg.id)?.deliver(msg.index, msg.message);
  }
}

if (typeof window !== "undefined") window.__ostrelReceive = receive;

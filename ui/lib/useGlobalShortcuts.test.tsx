// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const hosted = vi.hoisted(() => ({
  appQuit: vi.fn(async () => null),
  archiveMany: vi.fn(async () => {}),
  archiveThread: vi.fn(async () => {}),
  toggleStarMany: vi.fn(async () => {}),
  trashThread: vi.fn(async () => {
    throw new Error("imap: move: NO");
  }),
}));

vi.mock("./api", () => ({ api: { appQuit: hosted.appQuit } }));
vi.mock("./conversationActions", () => ({
  archiveMany: hosted.archiveMany,
  archiveThread: hosted.archiveThread,
  toggleStarMany: hosted.toggleStarMany,
  trashThread: hosted.trashThread,
  trashMany: vi.fn(),
  toggleStar: vi.fn(),
  toggleImportance: vi.fn(),
}));

import { resetAccountsStore, useAccountsStore } from "./accountsStore";
import { useComposeStore } from "./composeStore";
import { resetMailStore, useMailStore } from "./mailStore";
import { bodyKey, useMessageBodyStore } from "./messageBodyStore";
import { settingsStore } from "./settingsStore";
import { SEARCH_FIELD_ID } from "./shortcuts";
import { testThread } from "./testing/threads";
import { useGlobalShortcuts } from "./useGlobalShortcuts";

const initialSettings = settingsStore.getState();

function Host() {
  useGlobalShortcuts();
  return <input id={SEARCH_FIELD_ID} defaultValue="older query" />;
}

// Dispatches on the element (the window by default) and answers whether the default stayed.
function key(key: string, over: KeyboardEventInit = {}, target: EventTarget = window): boolean {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...over });
  target.dispatchEvent(event);
  return !event.defaultPrevented;
}

const field = () => document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement;

beforeEach(() => {
  vi.clearAllMocks();
  settingsStore.setState(initialSettings, true);
  resetMailStore();
  resetAccountsStore();
  // The behaviour once the compose window exists; its absence is tested on its own.
  useComposeStore.setState({ ...useComposeStore.getInitialState(), available: true }, true);
  useMessageBodyStore.setState({ bodies: {} });
  useMailStore.setState({ threads: [testThread(1), testThread(2), testThread(3)] });
  useAccountsStore.setState({
    accounts: [
      {
        id: 1,
        email: "me@example.org",
        displayName: "Me",
        color: "#000",
        signatureHtml: "<p>s</p>",
      },
    ],
    activeAccountId: 1,
    folders: [{ id: 11, accountId: 1, name: "Inbox", path: "INBOX", unreadCount: 0 }],
  });
  render(<Host />);
});
afterEach(cleanup);

describe("the installed shortcuts", () => {
  it("leave typing in the search field alone; Ctrl+K there selects its text", () => {
    field().focus();
    expect(key("j", {}, field())).toBe(true);
    expect(settingsStore.getState().selectedThreadId).toBeNull();
    field().setSelectionRange(0, 0);
    expect(key("k", { ctrlKey: true }, field())).toBe(false);
    expect([field().selectionStart, field().selectionEnd]).toEqual([0, "older query".length]);
  });

  it("do nothing while composing, but Ctrl+Q quits from anywhere", () => {
    useComposeStore.setState({ open: true });
    expect([key("j"), key("e"), key("c")]).toEqual([true, true, true]);
    expect(settingsStore.getState().selectedThreadId).toBeNull();
    expect(useComposeStore.getState().request).toBeNull();
    expect(key("Q", { ctrlKey: true }, field())).toBe(false);
    expect(hosted.appQuit).toHaveBeenCalledTimes(1);
  });

  it("walk the list, and leave Escape to others once nothing is selected", () => {
    expect(key("ArrowDown")).toBe(false);
    expect(key("j")).toBe(false);
    expect(settingsStore.getState().selectedThreadId).toBe(2);
    expect(key("Escape")).toBe(false);
    expect(settingsStore.getState().selectedThreadId).toBeNull();
    expect(key("Escape")).toBe(true);
  });

  it("archive a multi-selection after clearing it and star one keeping it", () => {
    settingsStore.setState({ selectedIds: [1, 2, 3], selectionAnchorId: 3 });
    key("s");
    expect(hosted.toggleStarMany).toHaveBeenCalledWith([1, 2, 3]);
    expect(settingsStore.getState().selectedIds).toEqual([1, 2, 3]);
    key("e");
    expect(hosted.archiveMany).toHaveBeenCalledWith([1, 2, 3]);
    expect(settingsStore.getState().selectedIds).toEqual([]);
  });

  it("close the conversation before trashing it; the action's failure stays its own", async () => {
    settingsStore.setState({ selectedThreadId: 2 });
    expect(key("#", { shiftKey: true })).toBe(false);
    expect(hosted.trashThread).toHaveBeenCalledWith(2);
    expect(settingsStore.getState().selectedThreadId).toBeNull();
    await Promise.resolve();
  });

  it("reply with the cached body and the signature, and open the move palette", () => {
    settingsStore.setState({ selectedThreadId: 3 });
    const body = { html: "<p>hi</p>", text: "hi", attachments: [], unsubscribe: null };
    useMessageBodyStore.setState({ bodies: { [bodyKey(1, "INBOX", 3)]: body } });
    key("r");
    expect(useComposeStore.getState()).toMatchObject({
      open: true,
      request: { mode: "reply", html: "<p>hi</p>", text: "hi", signatureHtml: "<p>s</p>" },
    });
    useComposeStore.setState({ open: false });
    key("m");
    expect(settingsStore.getState().moveTargetThreadId).toBe(3);
  });
});

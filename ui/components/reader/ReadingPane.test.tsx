// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useAccountsStore, type Folder } from "../../lib/accountsStore";
import type { ParsedMessage } from "../../lib/api";
import { useMailStore } from "../../lib/mailStore";
import { resetMessageBodyStore } from "../../lib/messageBodyStore";
import { settingsStore } from "../../lib/settingsStore";
import {
  addAccount,
  addFolderRow,
  settle,
  startMailCore,
  type MailCore,
} from "../../lib/testing/mailCore";
import type { Thread } from "../../lib/threading";
import { ReadingPane } from "./ReadingPane";

let core: MailCore;
let account: number;
let inbox: Folder;
// Answers of the fake server by UID; a missing one is refused.
let bodies: Record<number, ParsedMessage>;

const thread = (over: Partial<Thread> = {}): Thread => ({
  id: 30,
  memberUids: [],
  accountId: account,
  folderId: inbox.id,
  subject: "Quarterly plan",
  snippet: "snip",
  participants: ["Ann Lee <ann@x.test>", "me@x.test"],
  messageCount: 1,
  hasUnread: false,
  isPinned: false,
  isImportant: false,
  hasAttachments: false,
  lastMessageAt: 1_700_000_000_000,
  category: "people",
  ...over,
});

const parsed = (uid: number, text: string): ParsedMessage => ({
  uid,
  html: null,
  text,
  headers: [],
  attachments: [],
  unsubscribe: null,
});

beforeEach(async () => {
  core = startMailCore();
  resetMessageBodyStore();
  account = await addAccount(core);
  const id = await addFolderRow(account, "INBOX", "inbox");
  inbox = {
    id,
    accountId: account,
    name: "Inbox",
    path: "INBOX",
    specialUse: "inbox",
    unreadCount: 0,
  };
  useAccountsStore.setState({
    accounts: [
      { id: account, email: "me@x.test", displayName: "Me", color: "#000", signatureHtml: null },
    ],
    folders: [inbox, { ...inbox, id: id + 1, path: "Junk", name: "Junk", specialUse: "spam" }],
    activeAccountId: account,
    activeFolderId: id,
  });
  bodies = {};
  core.on("imap_fetch_message_body", (a) => {
    const b = bodies[a.uid as number];
    if (!b) throw `imap: no body for UID ${String(a.uid)}`;
    return b;
  });
  core.on("imap_move_uid", () => null);
  core.on("imap_set_flags_bulk", () => null);
});
afterEach(() => {
  cleanup();
  core.close();
});

async function show(t: Thread) {
  useMailStore.setState({ threads: [t] });
  settingsStore.setState({ selectedThreadId: t.id });
  render(<ReadingPane />);
  await act(() => settle());
}

describe("ReadingPane", () => {
  it("shows Nothing selected without a selected conversation", () => {
    render(<ReadingPane />);
    expect(screen.getByText("Nothing selected")).toBeTruthy();
  });

  it("shows a conversation without members as one message and fetches its body", async () => {
    bodies[30] = parsed(30, "Plain body");
    await show(thread());
    expect(screen.getByText("Plain body")).toBeTruthy();
    expect(screen.getByText("<ann@x.test>")).toBeTruthy();
    expect(screen.getByText(/^1 message · Ann Lee, me@x\.test$/)).toBeTruthy();
    expect(core.argsOf("imap_fetch_message_body")).toMatchObject([{ folder: "INBOX", uid: 30 }]);
    expect(screen.getByRole("button", { name: "Mark as spam" })).toBeTruthy();
  });

  it("shows the failure of a body and keeps the toolbar usable", async () => {
    await show(thread());
    expect(screen.getByText("Could not load message")).toBeTruthy();
    expect(screen.getByText("imap: no body for UID 30")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Print" }).hasAttribute("disabled")).toBe(false);
  });

  it("offers Not spam in a spam folder, and clears the selection before moving", async () => {
    useAccountsStore.setState({ activeFolderId: inbox.id + 1 });
    bodies[30] = parsed(30, "x");
    await show(thread({ folderId: inbox.id + 1 }));
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Not spam" }));
    });
    expect(settingsStore.getState().selectedThreadId).toBeNull();
    expect(screen.getByText("Nothing selected")).toBeTruthy();
    await act(() => settle());
    expect(core.argsOf("imap_move_uid")).toMatchObject([{ folder: "Junk", destFolder: "INBOX" }]);
  });

  it("shows several messages oldest first with the newest expanded; older ones load on demand", async () => {
    bodies[30] = parsed(30, "Newest body");
    await show(thread({ memberUids: [30, 20, 10], messageCount: 3 }));
    const cards = document.querySelectorAll(".message-card");
    expect(Array.from(cards).map((c) => c.classList.contains("expanded"))).toEqual([
      false,
      false,
      true,
    ]);
    expect(within(cards[0] as HTMLElement).getByText("Unknown")).toBeTruthy();
    expect(screen.getByText("Newest body")).toBeTruthy();

    await act(async () => {
      fireEvent.click(within(cards[0] as HTMLElement).getByTitle("Expand message"));
      await settle();
    });
    expect(screen.getByTitle("imap: no body for UID 10")).toBeTruthy();
    bodies[10] = parsed(10, "Oldest body");
    await act(async () => {
      fireEvent.click(screen.getByText("Retry"));
      await settle();
    });
    expect(screen.getByText("Oldest body")).toBeTruthy();
    expect(core.argsOf("imap_fetch_message_body").map((a) => a.uid)).toEqual([30, 10, 10]);
  });

  it("keeps reply, reply all and forward disabled until composing exists", async () => {
    bodies[30] = parsed(30, "x");
    await show(thread());
    for (const name of ["Reply", "Reply all", "Forward"])
      expect(screen.getByRole("button", { name }).hasAttribute("disabled")).toBe(true);
  });
});

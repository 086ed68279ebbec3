// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { MessageSummary } from "../../lib/api";
import { useAccountsStore, type Folder } from "../../lib/accountsStore";
import { useMailStore } from "../../lib/mailStore";
import { settingsStore } from "../../lib/settingsStore";
import {
  addAccount,
  addFolderRow,
  settle,
  startMailCore,
  summary,
  type MailCore,
} from "../../lib/testing/mailCore";
import { useToastStore } from "../../lib/toastStore";
import { MessageList } from "./MessageList";

let core: MailCore;
let account: number;
let inbox: Folder;

// 3 answers 2, which answers 1: one conversation of three, unread at 1 only. 5 is starred.
const PAGE: MessageSummary[] = [
  summary(6, { flags: ["Seen"], from: "Dana <dana@x.test>" }),
  summary(5, { flags: ["Seen", "Flagged"] }),
  summary(4, { flags: ["Seen"], hasAttachments: true }),
  summary(3, { flags: ["Seen"], inReplyTo: "m2@x.test", references: ["m1@x.test", "m2@x.test"] }),
  summary(2, { flags: ["Seen"], inReplyTo: "m1@x.test", references: ["m1@x.test"] }),
  summary(1, { subject: "Plans" }),
];

beforeEach(async () => {
  core = startMailCore();
  account = await addAccount(core);
  const id = await addFolderRow(account, "INBOX", "inbox");
  inbox = {
    id,
    accountId: account,
    name: "Inbox",
    path: "INBOX",
    specialUse: "inbox",
    unreadCount: 1,
  };
  useAccountsStore.setState({
    accounts: [
      { id: account, email: "me@x.test", displayName: "me", color: "#000", signatureHtml: null },
    ],
    folders: [inbox],
    activeAccountId: account,
    activeFolderId: id,
  });
  core.on("imap_fetch_messages", () => PAGE);
});
afterEach(() => {
  cleanup();
  core.close();
});

async function shown() {
  render(<MessageList />);
  await act(() => settle());
}

const rowOf = (id: number) =>
  document.querySelector<HTMLElement>(`.thread-row[data-thread-id="${id}"]`)!;
const mainOf = (id: number) => rowOf(id).querySelector<HTMLElement>(".thread-row-main")!;
const rowIds = () =>
  Array.from(document.querySelectorAll(".thread-row")).map((r) =>
    Number(r.getAttribute("data-thread-id")),
  );
const toasts = () => useToastStore.getState().toasts.map((t) => t.message);

describe("MessageList", () => {
  it("shows the folder's conversations with their counts, the starred one pinned", async () => {
    await shown();
    expect(core.argsOf("imap_fetch_messages")).toHaveLength(1);
    expect(rowIds()).toEqual([5, 6, 4, 3]);
    expect(screen.getByText("4 conversations · 1 unread")).toBeTruthy();
    const headings = Array.from(document.querySelectorAll(".list-section-heading")).map(
      (h) => h.textContent,
    );
    expect(headings).toEqual(["Pinned", "Inbox"]);
    expect(within(rowOf(3)).getByText("3").className).toBe("thread-row-count");
    expect(rowOf(3).classList.contains("is-unread")).toBe(true);
    expect(within(rowOf(6)).getByText("Dana")).toBeTruthy();
    expect(within(rowOf(4)).getByLabelText("Has attachments")).toBeTruthy();
    expect(screen.getByRole("tab", { name: /People/ }).textContent).toBe("People1");

    fireEvent.change(screen.getByPlaceholderText("Search this folder"), {
      target: { value: " DANA@" },
    });
    expect(rowIds()).toEqual([6]);
    fireEvent.keyDown(screen.getByPlaceholderText("Search this folder"), { key: "Escape" });
    expect(settingsStore.getState().listQuery).toBe("");
  });

  it("opens on a plain click, toggles with Ctrl and extends with Shift", async () => {
    await shown();
    fireEvent.click(mainOf(6), { ctrlKey: true });
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [6], selectedThreadId: null });
    fireEvent.click(mainOf(3), { shiftKey: true });
    expect(settingsStore.getState().selectedIds).toEqual([6, 4, 3]);
    expect(screen.getByRole("toolbar", { name: "Bulk actions" }).textContent).toContain(
      "3 selected",
    );

    fireEvent.click(mainOf(4));
    expect(settingsStore.getState()).toMatchObject({ selectedIds: [], selectedThreadId: 4 });
    expect(screen.queryByRole("toolbar")).toBeNull();
    expect(rowOf(4).classList.contains("is-selected")).toBe(true);
  });

  it("acts on hidden selected conversations from the bulk bar", async () => {
    core.on("imap_move_uid", () => null);
    await shown();
    fireEvent.click(within(rowOf(6)).getByRole("checkbox", { name: "Select" }));
    fireEvent.click(within(rowOf(4)).getByRole("checkbox", { name: "Select" }));
    fireEvent.change(screen.getByPlaceholderText("Search this folder"), {
      target: { value: "Subject 4" },
    });
    expect(rowIds()).toEqual([4]);
    fireEvent.click(screen.getByRole("button", { name: "Archive" }));
    await act(() => settle());
    expect(
      core
        .argsOf("imap_move_uid")
        .map((a) => a.uid)
        .sort(),
    ).toEqual([4, 6]);
    expect(settingsStore.getState().selectedIds).toEqual([]);
    expect(toasts()).toContain("Archived 2 conversations");
  });

  it("fetches the unread mail once per visit of the Unread tab when the loaded ones fall short", async () => {
    inbox = { ...inbox, unreadCount: 12 };
    useAccountsStore.setState({ folders: [inbox] });
    core.on("imap_fetch_unread", () => [summary(1, { subject: "Plans" })]);
    await shown();
    const tab = (name: string) => screen.getByRole("tab", { name: new RegExp(`^${name}`) });
    fireEvent.click(tab("Unread"));
    await act(() => settle());
    fireEvent.click(tab("All"));
    await act(() => settle());
    expect(core.argsOf("imap_fetch_unread")).toHaveLength(1);
    fireEvent.click(tab("Unread"));
    await act(() => settle());
    expect(core.argsOf("imap_fetch_unread")).toHaveLength(2);
    expect(tab("Unread").getAttribute("aria-selected")).toBe("true");
  });

  it("offers the row menu with labels of the moment and marks read even with marking on open off", async () => {
    settingsStore.setState({ dontMarkReadOnOpen: true });
    core.on("imap_set_flags_bulk", () => null);
    await shown();
    fireEvent.contextMenu(rowOf(6), {
      clientX: window.innerWidth - 5,
      clientY: window.innerHeight - 5,
    });
    const menu = screen.getByRole("menu", { name: "Conversation actions" });
    expect(menu.style.left).toBe(`${window.innerWidth - 208}px`);
    expect(menu.style.top).toBe(`${window.innerHeight - 328}px`);
    expect(
      (within(menu).getByRole("menuitem", { name: "Mark as unread" }) as HTMLButtonElement)
        .disabled,
    ).toBe(true);
    expect(within(menu).getByRole("menuitem", { name: "Star" })).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.contextMenu(rowOf(3), { clientX: 10, clientY: 10 });
    fireEvent.click(screen.getByRole("menuitem", { name: "Mark as read" }));
    expect(screen.queryByRole("menu")).toBeNull();
    await act(() => settle());
    expect(core.argsOf("imap_set_flags_bulk")).toEqual([
      expect.objectContaining({ uids: [3, 2, 1], flags: ["\\Seen"], mode: "add" }),
    ]);
    expect(rowOf(3).classList.contains("is-unread")).toBe(false);
  });

  it("imports files one at a time and stops at the first failure without a refresh", async () => {
    core.on("plugin:dialog|open", () => ["/m/a.eml", "/m/b.eml", "/m/c.eml"]);
    core.on("imap_import_eml", (args) => {
      if (args.filePath === "/m/b.eml") throw "imap: append to INBOX: NO too big";
      return null;
    });
    await shown();
    fireEvent.click(screen.getByRole("button", { name: "Import .eml files" }));
    await act(() => settle());
    expect(core.argsOf("imap_import_eml").map((a) => a.filePath)).toEqual(["/m/a.eml", "/m/b.eml"]);
    expect(toasts()).toEqual(["Import failed: imap: append to INBOX: NO too big"]);
    expect(core.argsOf("imap_fetch_messages")).toHaveLength(1);

    core.on("plugin:dialog|open", () => "/m/one.eml");
    fireEvent.click(screen.getByRole("button", { name: "Import .eml files" }));
    await act(() => settle());
    expect(toasts()).toContain("Imported 1 message");
    expect(core.argsOf("imap_fetch_messages")).toHaveLength(2);
  });

  it("gives every conversation of a long list its row", async () => {
    const many = Array.from({ length: 260 }, (_, i) => summary(1000 - i, { flags: ["Seen"] }));
    core.on("imap_fetch_messages", () => many);
    await shown();
    await waitFor(() => expect(rowIds()).toHaveLength(260), { timeout: 8000 });
    expect(rowIds()).toEqual(many.map((m) => m.uid));
    expect(screen.getByText("260 conversations")).toBeTruthy();
  }, 20000);

  it("offers older mail only with a full last page and no loading under way", async () => {
    await shown();
    expect(screen.queryByText("Load older messages")).toBeNull();
    act(() => useMailStore.setState({ hasMore: true, loading: true }));
    expect(screen.queryByText("Load older messages")).toBeNull();
    act(() => useMailStore.setState({ loading: false }));
    fireEvent.click(screen.getByText("Load older messages"));
    await act(() => settle());
    expect(core.argsOf("imap_fetch_messages").map((a) => a.offset)).toEqual([0, 50]);
  });

  it("shows the error box with Retry, and no import or older-mail button for a placeholder folder", async () => {
    core.on("imap_fetch_messages", () => {
      throw "imap: connection refused";
    });
    useAccountsStore.setState({ folders: [{ ...inbox, id: 0 }], activeFolderId: 0 });
    await shown();
    expect(screen.getByRole("alert").textContent).toContain("imap: connection refused");
    expect(screen.queryByRole("button", { name: "Import .eml files" })).toBeNull();
    expect(screen.queryByText("No conversations in this folder.")).toBeNull();
    core.on("imap_fetch_messages", () => [summary(9, { flags: ["Seen"] })]);
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await act(() => settle());
    expect(screen.queryByRole("alert")).toBeNull();
    expect(rowIds()).toEqual([9]);
    expect(screen.queryByText("Load older messages")).toBeNull();
  });
});

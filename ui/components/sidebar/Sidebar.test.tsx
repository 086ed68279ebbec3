// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { resetAccountsStore, useAccountsStore, type Folder } from "../../lib/accountsStore";
import { useComposeStore } from "../../lib/composeStore";
import { settingsStore } from "../../lib/settingsStore";
import { useToastStore } from "../../lib/toastStore";
import { Sidebar } from "./Sidebar";

const initialSettings = settingsStore.getState();
const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);

const account = (id: number, email: string) => ({
  id,
  email,
  displayName: email.split("@")[0],
  color: "#5B8DEF",
  signatureHtml: id === 1 ? "<p>sig</p>" : null,
});
const folder = (id: number, accountId: number, name: string, more: Partial<Folder> = {}) => ({
  id,
  accountId,
  name,
  path: name,
  unreadCount: 0,
  ...more,
});

const store = {
  createFolder: vi.fn(async () => {}),
  renameFolder: vi.fn(async () => {}),
  deleteFolder: vi.fn(async () => {}),
  reorderAccounts: vi.fn(async () => {}),
};

beforeEach(() => {
  vi.clearAllMocks();
  resetAccountsStore();
  settingsStore.setState(initialSettings, true);
  // The behaviour once the compose window exists; its absence is tested on its own.
  useComposeStore.setState({ ...useComposeStore.getInitialState(), available: true }, true);
  useToastStore.setState({ toasts: [] });
  useAccountsStore.setState({
    ...store,
    accounts: [
      account(1, "ann@example.org"),
      account(2, "bob@example.org"),
      account(3, "cy@x.org"),
    ],
    folders: [
      folder(11, 1, "Inbox", { path: "INBOX", specialUse: "inbox", unreadCount: 150 }),
      folder(12, 1, "Sent", { specialUse: "sent", unreadCount: 4 }),
      folder(13, 1, "Reports", { path: "Work.Reports", delimiter: "." }),
      folder(21, 2, "Inbox", { path: "INBOX", specialUse: "inbox", unreadCount: 2 }),
      folder(22, 2, "Junk Inbox", { path: "Junk", specialUse: "inbox", unreadCount: 9 }),
    ],
    activeAccountId: 99,
    activeFolderId: null,
  });
});
afterEach(cleanup);

const nav = () => screen.getByRole("navigation", { name: "Navigation" });
const folderButton = (label: string) =>
  within(nav()).getByText(label, { selector: ".sidebar-nav-label" }).closest("button")!;

describe("Sidebar", () => {
  it("disables compose and offers Add account when there is no account", () => {
    useAccountsStore.setState({ accounts: [], folders: [] });
    render(<Sidebar />);
    expect(screen.getByRole("button", { name: "Compose" })).toHaveProperty("disabled", true);
    expect(screen.getByText("No accounts")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add account" }));
    expect(settingsStore.getState().settingsOpen).toBe(true);
  });

  it("opens nothing while the compose window is not built", () => {
    useComposeStore.setState({ available: false });
    render(<Sidebar />);
    expect(screen.getByRole("button", { name: "Compose" })).toHaveProperty("disabled", true);
    useComposeStore.getState().openCompose(null);
    expect(useComposeStore.getState().open).toBe(false);
  });

  it("shows the first account's folders when the active id matches none, with capped counts", () => {
    render(<Sidebar />);
    const labels = [...nav().querySelectorAll(".sidebar-nav-label")].map((e) => e.textContent);
    expect(labels).toEqual(["Starred", "Inbox", "Sent", "Reports"]);
    expect(folderButton("Inbox").textContent).toContain("150");
    const unread = [...nav().querySelectorAll(".unread-count")].map((e) => [
      e.textContent,
      e.getAttribute("aria-label"),
    ]);
    // Sent is no inbox; an inbox named like junk does not count either.
    expect(unread).toEqual([
      ["99+", "150 unread"],
      ["2", "2 unread"],
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Compose" }));
    expect(useComposeStore.getState().request).toEqual({
      mode: "new",
      signatureHtml: "<p>sig</p>",
    });
  });

  it("leaves the starred view when a folder is chosen", () => {
    render(<Sidebar />);
    fireEvent.click(folderButton("Starred"));
    expect(settingsStore.getState().starredView).toBe(true);
    fireEvent.click(folderButton("Sent"));
    expect(settingsStore.getState().starredView).toBe(false);
    expect(useAccountsStore.getState().activeFolderId).toBe(12);
    expect(folderButton("Sent").getAttribute("aria-current")).toBe("page");
  });

  it("renames at the folder's own delimiter, once, from its context menu", async () => {
    render(<Sidebar />);
    fireEvent.contextMenu(folderButton("Reports"), { clientX: 40, clientY: 80 });
    fireEvent.click(screen.getByRole("menuitem", { name: "Rename…" }));
    expect(screen.queryByRole("menu")).toBeNull();
    const field = screen.getByDisplayValue("Reports");
    fireEvent.change(field, { target: { value: " Q3 " } });
    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter" });
      fireEvent.blur(field);
    });
    expect(store.renameFolder.mock.calls).toEqual([[1, "Work.Reports", "Work.Q3"]]);
    expect(toasts()).toEqual([["success", "Renamed to Q3"]]);
  });

  it("creates a trimmed folder and reports a failure in a toast", async () => {
    store.createFolder.mockRejectedValueOnce(new Error("imap: create: NO exists"));
    render(<Sidebar />);
    fireEvent.click(screen.getByRole("button", { name: "New folder" }));
    const field = screen.getByPlaceholderText("Folder name");
    fireEvent.change(field, { target: { value: "  Work  " } });
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    expect(store.createFolder.mock.calls).toEqual([[1, "Work"]]);
    expect(toasts()).toEqual([["error", "Create failed: imap: create: NO exists"]]);
    expect(screen.getByRole("button", { name: "New folder" })).toBeTruthy();
  });

  it("keeps the inbox undeletable and the dialog open after a failed delete", async () => {
    let fail!: (e: Error) => void;
    store.deleteFolder.mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)));
    render(<Sidebar />);
    fireEvent.contextMenu(folderButton("Inbox"));
    const inboxDelete = screen.getByRole("menuitem", { name: "Delete…" });
    expect(inboxDelete.getAttribute("title")).toBe("Inbox cannot be deleted");
    fireEvent.click(inboxDelete);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.contextMenu(folderButton("Sent"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Delete…" }));
    const dialog = screen.getByRole("alertdialog");
    expect(dialog.textContent).toContain('"Sent" is a system folder.');
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    expect(within(dialog).getByRole("button", { name: "Deleting…" })).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Deleting…" }));
    expect(store.deleteFolder.mock.calls).toEqual([[1, "Sent"]]);
    await act(async () => fail(new Error("imap: delete Sent: NO")));
    expect(toasts()).toEqual([["error", "Delete failed: imap: delete Sent: NO"]]);
    expect(screen.getByRole("alertdialog")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("drags the third account onto the first: line above, then the reorder", () => {
    const { container } = render(<Sidebar />);
    const blocks = () => [...container.querySelectorAll<HTMLElement>(".sidebar-account")];
    const dataTransfer = { setData: vi.fn(), effectAllowed: "", dropEffect: "" };
    fireEvent.dragStart(blocks()[2], { dataTransfer });
    expect(dataTransfer.setData).toHaveBeenCalledWith("text/plain", "2");
    expect(dataTransfer.effectAllowed).toBe("move");
    fireEvent.dragOver(blocks()[0], { dataTransfer });
    expect(blocks().map((b) => b.className)).toEqual([
      "sidebar-account drop-above",
      "sidebar-account",
      "sidebar-account is-dragging",
    ]);
    fireEvent.drop(blocks()[0], { dataTransfer });
    expect(store.reorderAccounts.mock.calls).toEqual([[2, 0]]);
    expect(blocks().every((b) => b.className === "sidebar-account")).toBe(true);

    fireEvent.dragStart(blocks()[1], { dataTransfer });
    fireEvent.drop(blocks()[1], { dataTransfer });
    expect(store.reorderAccounts).toHaveBeenCalledTimes(1);
  });

  it("collapses to icons with tooltips, without labels, badges or fields", () => {
    settingsStore.setState({ sidebarCollapsed: true });
    render(<Sidebar />);
    expect(nav().querySelector(".sidebar-nav-label")).toBeNull();
    expect(nav().querySelector(".sidebar-nav-badge")).toBeNull();
    expect(screen.getByRole("button", { name: "Inbox" }).getAttribute("title")).toBe("Inbox");
    expect(screen.queryByRole("button", { name: "New folder" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Settings" })).toBeNull();
    expect(screen.getByTitle("ann@example.org").textContent).toBe("99+");
  });
});

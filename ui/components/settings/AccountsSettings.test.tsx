// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { resetAccountsStore, useAccountsStore } from "../../lib/accountsStore";
import { insertAccount, listAccounts } from "../../lib/data";
import { testAccountInput } from "../../lib/testing/accountInputs";
import { startFakeCore, type FakeCore } from "../../lib/testing/sqliteCore";
import { AccountsSettings, REMOVE_ACCOUNT_QUESTION } from "./AccountsSettings";

let core: FakeCore;
beforeEach(() => {
  core = startFakeCore();
  core.handlers.set("imap_list_folders", () => [
    { name: "INBOX", path: "INBOX", delimiter: "/", flags: [] },
  ]);
  core.handlers.set("imap_folder_status", () => ({ unseen: 0, total: 0 }));
  resetAccountsStore();
});
afterEach(() => {
  cleanup();
  core.close();
  vi.restoreAllMocks();
});

const account = testAccountInput;

const cards = () =>
  screen.queryAllByRole("listitem").map((li) => li.textContent?.replace(/\s+/g, " ").trim());
const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const openMenu = () => fireEvent.click(screen.getByRole("button", { name: "Account actions" }));

describe("AccountsSettings", () => {
  it("lists accounts with their servers, the name or else the address as title", async () => {
    await insertAccount(account("ann@x.test", { displayName: "Ann" }));
    await insertAccount(
      account("bob@x.test", {
        sendingMode: "resend",
        smtp: undefined,
        resend: { apiKey: "re_1", fromAddress: "bob@x.test" },
      }),
    );
    render(<AccountsSettings />);
    expect(screen.getByText("Loading…")).toBeTruthy();
    await waitFor(() => expect(cards()).toHaveLength(2));
    expect(cards()).toEqual([
      "Annann@x.test · IMAP imap.x.test:993 · SMTP smtp.x.test:465",
      "bob@x.testbob@x.test · IMAP imap.x.test:993 · Resend",
    ]);
  });

  it("adds an account through the editor and returns to the list with the sidebar updated", async () => {
    render(<AccountsSettings />);
    await screen.findByText("No accounts yet");
    fireEvent.click(within(document.querySelector(".accounts-empty")!).getByRole("button"));
    expect(
      screen.getByText("Fill in IMAP for receiving, and SMTP or Resend for sending."),
    ).toBeTruthy();
    type("email", "new@corp.example");
    type("imapPassword", "pw");
    type("smtpPassword", "spw");
    fireEvent.click(screen.getByRole("button", { name: "Save account" }));
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect(cards()[0]).toContain("new@corp.example · IMAP mail.corp.example:993");
    expect(useAccountsStore.getState().accounts.map((a) => a.email)).toEqual(["new@corp.example"]);
  });

  it("opens the editor on a row and cancels back to the list without saving", async () => {
    await insertAccount(account("ann@x.test"));
    render(<AccountsSettings />);
    fireEvent.click(await screen.findByRole("button", { name: "Edit account" }));
    expect(screen.getByText("Edit account", { selector: "h2" })).toBeTruthy();
    expect(field("email").value).toBe("ann@x.test");
    type("displayName", "Changed");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(cards()).toHaveLength(1));
    expect((await listAccounts())[0].display_name).toBeNull();
  });

  it("removes only after the confirmation; the last one leaves the empty state", async () => {
    const id = await insertAccount(account("ann@x.test"));
    render(<AccountsSettings />);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    fireEvent.click(await screen.findByRole("button", { name: "Remove account" }));
    expect(confirm).toHaveBeenCalledWith(REMOVE_ACCOUNT_QUESTION);
    expect(await listAccounts()).toHaveLength(1);
    expect(core.secrets.has(`imap.${id}`)).toBe(true);

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole("button", { name: "Remove account" }));
    await screen.findByText("No accounts yet");
    expect(core.secrets.size).toBe(0);
    openMenu();
    const exportItem = screen.getByRole("menuitem", { name: "Export accounts…" });
    expect((exportItem as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows a failed reload in the error box", async () => {
    core.handlers.set("plugin:sql|select", () => {
      throw "no such table: accounts";
    });
    render(<AccountsSettings />);
    expect((await screen.findByRole("alert")).textContent).toBe("no such table: accounts");
  });
});

describe("AccountActionsMenu", () => {
  it("opens dialogs from its entries and closes on Escape or a press outside", async () => {
    await insertAccount(account("ann@x.test"));
    render(<AccountsSettings />);
    await waitFor(() => expect(cards()).toHaveLength(1));
    const menuButton = screen.getByRole("button", { name: "Account actions" });
    openMenu();
    expect(menuButton.getAttribute("aria-expanded")).toBe("true");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    openMenu();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();

    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Export accounts…" }));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("dialog", { name: "Export accounts" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    openMenu();
    fireEvent.click(screen.getByRole("menuitem", { name: "Import accounts…" }));
    expect(screen.getByRole("dialog", { name: "Import accounts" })).toBeTruthy();
  });
});

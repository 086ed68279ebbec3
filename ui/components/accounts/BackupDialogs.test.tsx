// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { insertAccount, listAccounts, loadAccountSecrets } from "../../lib/data";
import type { AccountInput, AccountRow } from "../../lib/data/records";
import { testAccountInput } from "../../lib/testing/accountInputs";
import { startFakeCore, type FakeCore } from "../../lib/testing/sqliteCore";
import { useToastStore } from "../../lib/toastStore";
import { ExportAccountsDialog } from "./ExportAccountsDialog";
import { ImportAccountsDialog } from "./ImportAccountsDialog";

// The core's sealing stands in as a reversible wrapper that checks the password; the files
// live in a map. The real cipher is tested in the core.
let core: FakeCore;
let files: Map<string, string>;
let dialogAnswers: { save?: string | null; open?: string | null };
beforeEach(() => {
  core = startFakeCore();
  files = new Map();
  dialogAnswers = {};
  const h = core.handlers;
  h.set("backup_seal", (a) => JSON.stringify({ pw: a.password, text: a.plaintext }));
  h.set("backup_unseal", (a) => {
    const blob = JSON.parse(a.blob as string) as { pw: string; text: string };
    if (blob.pw !== a.password) throw "decrypt failed — wrong password or corrupted backup";
    return blob.text;
  });
  h.set("backup_write_file", (a) => void files.set(a.path as string, a.contents as string));
  h.set("backup_read_file", (a) => {
    const text = files.get(a.path as string);
    if (text === undefined) throw `read ${String(a.path)}: No such file or directory (os error 2)`;
    return text;
  });
  h.set("plugin:dialog|save", () => dialogAnswers.save ?? null);
  h.set("plugin:dialog|open", () => dialogAnswers.open ?? null);
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  cleanup();
  core.close();
  vi.restoreAllMocks();
});

const account = testAccountInput;

const field = (name: string) => document.querySelector<HTMLInputElement>(`[name="${name}"]`)!;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole("button", { name }));
const errorBox = () => screen.queryByRole("alert")?.textContent ?? null;
const toasts = () => useToastStore.getState().toasts.map((t) => [t.kind, t.message]);

function renderExport(accounts: AccountRow[]) {
  const onClose = vi.fn();
  render(<ExportAccountsDialog accounts={accounts} onClose={onClose} />);
  return onClose;
}

function renderImport(existing: AccountRow[]) {
  const onClose = vi.fn();
  const onImported = vi.fn();
  render(<ImportAccountsDialog existing={existing} onClose={onClose} onImported={onImported} />);
  return { onClose, onImported };
}

async function exportAll(path: string) {
  dialogAnswers.save = path;
  const onClose = renderExport(await listAccounts());
  type("masterPassword", "correct horse");
  type("confirmPassword", "correct horse");
  click("Export");
  await waitFor(() => expect(onClose).toHaveBeenCalled());
  cleanup();
}

describe("ExportAccountsDialog", () => {
  it("checks ticks, then length, then the match, with the password field focused", async () => {
    await insertAccount(account("ann@x.test", { displayName: "Ann" }));
    renderExport(await listAccounts());
    expect(document.activeElement).toBe(field("masterPassword"));
    expect(screen.getByLabelText(/ann@x\.test/).closest("label")?.textContent).toBe(
      "ann@x.test — Ann",
    );
    fireEvent.click(screen.getByRole("checkbox"));
    click("Export");
    expect(errorBox()).toBe("Pick at least one account.");
    fireEvent.click(screen.getByRole("checkbox"));
    type("masterPassword", "1234567");
    type("confirmPassword", "1234567");
    click("Export");
    expect(errorBox()).toBe("Password must be at least 8 characters.");
    type("masterPassword", "12345678");
    click("Export");
    expect(errorBox()).toBe("Passwords don't match.");
    expect(core.calls.some((c) => c.cmd === "backup_seal")).toBe(false);
  });

  it("stays open with its fields when the save dialog is cancelled, writing nothing", async () => {
    await insertAccount(account("ann@x.test"));
    const onClose = renderExport(await listAccounts());
    type("masterPassword", "12345678");
    type("confirmPassword", "12345678");
    click("Export");
    await waitFor(() => expect(screen.getByRole("button", { name: "Export" })).toBeTruthy());
    await waitFor(() => expect(core.calls.some((c) => c.cmd === "plugin:dialog|save")).toBe(true));
    expect(core.calls.find((c) => c.cmd === "plugin:dialog|save")?.args).toEqual({
      defaultPath: "ostrel-accounts.ostrel",
      filters: [{ name: "Ostrel backup", extensions: ["ostrel"] }],
    });
    expect(files.size).toBe(0);
    expect(onClose).not.toHaveBeenCalled();
    expect(errorBox()).toBeNull();
    expect(field("masterPassword").value).toBe("12345678");
  });

  it("seals the ticked accounts in list order, writes the file and counts them in a toast", async () => {
    await insertAccount(account("ann@x.test"));
    await insertAccount(account("bob@x.test"));
    await insertAccount(account("cy@x.test"));
    dialogAnswers.save = "/backups/a.ostrel";
    const onClose = renderExport(await listAccounts());
    fireEvent.click(screen.getByLabelText("bob@x.test"));
    type("masterPassword", "12345678");
    type("confirmPassword", "12345678");
    click("Export");
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const sealed = JSON.parse(files.get("/backups/a.ostrel")!) as { pw: string; text: string };
    const backup = JSON.parse(sealed.text) as { accounts: AccountInput[] };
    expect(sealed.pw).toBe("12345678");
    expect(backup.accounts.map((a) => [a.email, a.imap.password])).toEqual([
      ["ann@x.test", "pw-ann@x.test"],
      ["cy@x.test", "pw-cy@x.test"],
    ]);
    expect(toasts()).toEqual([["success", "Exported 2 accounts"]]);
  });

  it("closes on a click beside the panel, not on a press that began inside it", async () => {
    const onClose = renderExport([]);
    const backdrop = document.querySelector(".backup-dialog-backdrop")!;
    fireEvent.mouseDown(field("masterPassword"));
    fireEvent.click(backdrop);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    fireEvent.click(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(backdrop);
    fireEvent.click(backdrop);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows a failed write and ends the busy state", async () => {
    await insertAccount(account("ann@x.test"));
    dialogAnswers.save = "/missing/a.ostrel";
    core.handlers.set("backup_write_file", () => {
      throw "write /missing/a.ostrel: No such file or directory (os error 2)";
    });
    renderExport(await listAccounts());
    type("masterPassword", "12345678");
    type("confirmPassword", "12345678");
    click("Export");
    await waitFor(() => expect(errorBox()).toMatch(/^write \/missing\/a.ostrel: No such file/));
    expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(
      false,
    );
  });
});

describe("ImportAccountsDialog", () => {
  it("asks for a file, then a password, and shows the core's texts in the pick step", async () => {
    renderImport([]);
    click("Continue");
    expect(errorBox()).toBe("Pick a backup file first.");
    dialogAnswers.open = "/b.ostrel";
    click("Browse…");
    await waitFor(() => expect(field("backupFile").value).toBe("/b.ostrel"));
    click("Continue");
    expect(errorBox()).toBe("Enter the backup password.");
    files.set("/b.ostrel", JSON.stringify({ pw: "right", text: "{}" }));
    type("backupPassword", "wrong");
    click("Continue");
    await waitFor(() =>
      expect(errorBox()).toBe("decrypt failed — wrong password or corrupted backup"),
    );
    files.set("/b.ostrel", JSON.stringify({ pw: "wrong", text: '{"version":2,"accounts":[]}' }));
    click("Continue");
    await waitFor(() => expect(errorBox()).toBe("Unsupported backup version: 2"));
    expect(screen.getByRole("button", { name: "Continue" })).toBeTruthy();
  });

  it("offers the conflict choices and runs them, toasting the counts", async () => {
    await insertAccount(account("ann@x.test"));
    await insertAccount(account("bob@x.test"));
    await insertAccount(account("bob+2@x.test"));
    await exportAll("/all.ostrel");
    const before = await listAccounts();
    // The backup also holds an account new to this store.
    const sealed = JSON.parse(files.get("/all.ostrel")!) as { pw: string; text: string };
    const backup = JSON.parse(sealed.text) as { accounts: AccountInput[] };
    backup.accounts[0].email = "ANN@x.test";
    backup.accounts.push({ ...backup.accounts[1], email: "new@x.test" });
    files.set("/all.ostrel", JSON.stringify({ pw: sealed.pw, text: JSON.stringify(backup) }));

    const { onClose, onImported } = renderImport(before);
    dialogAnswers.open = "/all.ostrel";
    click("Browse…");
    await waitFor(() => expect(field("backupFile").value).toBe("/all.ostrel"));
    type("backupPassword", "correct horse");
    click("Continue");
    await screen.findByText("Choose what to do with each account, then import.");

    const rows = screen.getAllByRole("listitem").map((li) => li.textContent);
    expect(rows[0]).toMatch(/^ANN@x\.testAlready in this Ostrel/);
    expect(rows[3]).toMatch(/^new@x\.testNew/);
    const select = (email: string) =>
      screen.getByRole("combobox", { name: `Action for ${email}` }) as HTMLSelectElement;
    expect([...select("ANN@x.test").options].map((o) => o.text)).toEqual([
      "Skip",
      "Overwrite",
      "Add as new",
    ]);
    expect([...select("new@x.test").options].map((o) => o.text)).toEqual(["Import", "Skip"]);
    expect(select("ANN@x.test").value).toBe("skip");
    expect(select("new@x.test").value).toBe("create");

    fireEvent.change(select("bob@x.test"), { target: { value: "duplicate" } });
    fireEvent.change(select("bob+2@x.test"), { target: { value: "overwrite" } });
    click("Import");
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(onImported).toHaveBeenCalledTimes(1);
    expect(toasts().at(-1)).toEqual(["success", "3 imported, 1 skipped"]);

    const after = await listAccounts();
    expect(after.map((a) => a.email)).toEqual([
      "ann@x.test",
      "bob@x.test",
      "bob+2@x.test",
      "bob+3@x.test",
      "new@x.test",
    ]);
    const copy = after.find((a) => a.email === "bob+3@x.test")!;
    expect((await loadAccountSecrets(copy.id)).imapPassword).toBe("pw-bob@x.test");
  });

  it("counts a row the store refuses as failed and imports the rest", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const entries = [
      { ...account("odd@x.test"), sendingMode: "carrier-pigeon" },
      account("fine@x.test"),
    ];
    files.set(
      "/b.ostrel",
      JSON.stringify({ pw: "pw", text: JSON.stringify({ version: 1, accounts: entries }) }),
    );
    const { onClose } = renderImport([]);
    dialogAnswers.open = "/b.ostrel";
    click("Browse…");
    await waitFor(() => expect(field("backupFile").value).toBe("/b.ostrel"));
    type("backupPassword", "pw");
    click("Continue");
    await screen.findByText("Choose what to do with each account, then import.");
    click("Import");
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(toasts()).toEqual([["success", "1 imported, 1 failed"]]);
    expect((await listAccounts()).map((a) => a.email)).toEqual(["fine@x.test"]);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const hosted = vi.hoisted(() => ({ moveToFolder: vi.fn(async () => {}) }));
vi.mock("../../lib/conversationActions", () => ({ moveToFolder: hosted.moveToFolder }));

import { resetAccountsStore, useAccountsStore } from "../../lib/accountsStore";
import { resetMailStore, useMailStore } from "../../lib/mailStore";
import { settingsStore } from "../../lib/settingsStore";
import { testThread } from "../../lib/testing/threads";
import { MoveToFolderPalette } from "./MoveToFolderPalette";

const folder = (id: number, name: string, path = name, accountId = 1) => ({
  id,
  accountId,
  name,
  path,
  unreadCount: 0,
});
const initialSettings = settingsStore.getState();

beforeEach(() => {
  vi.clearAllMocks();
  settingsStore.setState(initialSettings, true);
  resetMailStore();
  resetAccountsStore();
  useMailStore.setState({ threads: [testThread(7, { folderId: 11 })] });
  useAccountsStore.setState({
    folders: [
      folder(11, "Inbox", "INBOX"),
      folder(12, "Reports", "Work/Reports"),
      folder(13, "Archive"),
      folder(21, "Elsewhere", "Elsewhere", 2),
    ],
  });
  render(<MoveToFolderPalette />);
});
afterEach(cleanup);

const open = (id = 7) => act(() => settingsStore.getState().openMove(id));
const field = () => screen.getByPlaceholderText("Move to folder…") as HTMLInputElement;
const rows = () =>
  screen.queryAllByRole("option").map((r) => [r.textContent, r.getAttribute("aria-selected")]);

describe("MoveToFolderPalette", () => {
  it("shows nothing for a conversation no longer in the list", () => {
    open(99);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("offers the account's other folders, with the path where it differs", () => {
    open();
    expect(document.activeElement).toBe(field());
    expect(rows()).toEqual([
      ["ReportsWork/Reports", "true"],
      ["Archive", "false"],
    ]);
  });

  it("shows no match and ignores Enter, then moves to the highlighted folder", () => {
    open();
    fireEvent.change(field(), { target: { value: "zzz" } });
    expect(screen.getByText("No matching folders.")).toBeTruthy();
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(hosted.moveToFolder).not.toHaveBeenCalled();
    fireEvent.change(field(), { target: { value: "" } });
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    expect(rows().map(([, on]) => on)).toEqual(["false", "true"]);
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(hosted.moveToFolder).toHaveBeenCalledWith(7, "Archive");
    expect(settingsStore.getState().moveTargetThreadId).toBeNull();
  });

  it("pulls the highlight back as the list shrinks and starts afresh at each opening", () => {
    open();
    fireEvent.keyDown(field(), { key: "ArrowDown" });
    fireEvent.change(field(), { target: { value: "r" } });
    expect(rows().map(([, on]) => on)).toEqual(["true", "false"]);
    fireEvent.mouseEnter(screen.getAllByRole("option")[1]);
    fireEvent.change(field(), { target: { value: "repo" } });
    expect(rows()).toEqual([["ReportsWork/Reports", "true"]]);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(settingsStore.getState().moveTargetThreadId).toBe(7);
    fireEvent.mouseDown(document.querySelector(".palette-backdrop")!);
    expect(screen.queryByRole("dialog")).toBeNull();
    open();
    expect(field().value).toBe("");
    fireEvent.click(screen.getAllByRole("option")[0]);
    expect(hosted.moveToFolder).toHaveBeenCalledWith(7, "Work/Reports");
  });
});

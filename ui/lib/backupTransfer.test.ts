import { afterEach, describe, expect, it, vi } from "vitest";

import {
  actionsOffered,
  buildImportRows,
  duplicateAddress,
  exportToastText,
  exportValidationError,
  importToastText,
  importValidationError,
  parseBackupPlaintext,
  runImport,
  type ImportRow,
} from "./backupTransfer";

const existing = [
  { id: 1, email: "Ann@Example.org" },
  { id: 2, email: "bob@example.org" },
  { id: 3, email: "bob+2@example.org" },
  { id: 4, email: "BOB@example.org" },
];

afterEach(() => vi.restoreAllMocks());

describe("export", () => {
  it.each([
    [0, "longenough", "longenough", "Pick at least one account."],
    [1, "1234567", "1234567", "Password must be at least 8 characters."],
    [1, "12345678", "12345679", "Passwords don't match."],
    [2, "12345678", "12345678", null],
    // Eight UTF-16 units: four characters outside the basic plane.
    [1, "😀😀😀😀", "😀😀😀😀", null],
  ])("%i ticked, %j / %j: %j", (count, pw, confirm, error) => {
    expect(exportValidationError(count, pw, confirm)).toBe(error);
  });

  it("counts accounts in the toast", () => {
    expect(exportToastText(1)).toBe("Exported 1 account");
    expect(exportToastText(2)).toBe("Exported 2 accounts");
  });
});

describe("reading a backup", () => {
  it("asks for a file before a password", () => {
    expect(importValidationError(null, "")).toBe("Pick a backup file first.");
    expect(importValidationError("/b.ostrel", "")).toBe("Enter the backup password.");
    expect(importValidationError("/b.ostrel", "pw")).toBeNull();
  });

  it("accepts version 1 only and needs an accounts list", () => {
    expect(
      parseBackupPlaintext('{"version":1,"exportedAt":5,"accounts":[{"email":"a@b"}]}'),
    ).toEqual([{ email: "a@b" }]);
    expect(() => parseBackupPlaintext('{"version":2,"accounts":[]}')).toThrow(
      "Unsupported backup version: 2",
    );
    expect(() => parseBackupPlaintext('{"version":"1","accounts":[]}')).toThrow(
      "Unsupported backup version: 1",
    );
    expect(() => parseBackupPlaintext('{"version":1}')).toThrow("backup has no accounts list");
    expect(() => parseBackupPlaintext("[1]")).toThrow("backup is not a JSON object");
    expect(() => parseBackupPlaintext("not json")).toThrow(SyntaxError);
  });

  it("matches addresses ignoring case, the later of equal existing ones winning", () => {
    const rows = buildImportRows(
      [{ email: "ann@example.ORG" }, { email: "Bob@Example.org" }, { email: "new@example.org" }],
      existing,
    );
    expect(rows.map((r) => [r.conflictId, r.action])).toEqual([
      [1, "skip"],
      [4, "skip"],
      [null, "create"],
    ]);
    expect(actionsOffered(rows[0])).toEqual(["skip", "overwrite", "duplicate"]);
    expect(actionsOffered(rows[2])).toEqual(["create", "skip"]);
  });
});

describe("duplicateAddress", () => {
  it.each([
    ["ann@example.org", "ann+2@example.org"],
    ["bob@example.org", "bob+3@example.org"],
    ["no-at-sign", "no-at-sign"],
    ["a@b@c", "a+2@b@c"],
  ])("%s becomes %s", (address, derived) => {
    expect(duplicateAddress(address, existing)).toBe(derived);
  });

  it("falls back to +copy when 2 to 99 are all taken", () => {
    const full = Array.from({ length: 98 }, (_, i) => ({ id: i, email: `x+${i + 2}@d.org` }));
    expect(duplicateAddress("x@d.org", full)).toBe("x+copy@d.org");
  });
});

describe("import run", () => {
  const fakeStore = (failOn: (email: string) => boolean = () => false) => {
    const calls: string[] = [];
    const write = (what: string) => async (email: string) => {
      calls.push(`${what} ${email}`);
      if (failOn(email)) throw new Error(`refused ${email}`);
    };
    const insert = write("insert");
    const update = write("update");
    return {
      calls,
      store: {
        inputFromEntry: (e: { email: string }) => ({ ...e }),
        insertAccount: (i: { email: string }) => insert(i.email),
        updateAccount: (id: number, i: { email: string }) => update(`${id} ${i.email}`),
      },
    };
  };
  const row = (email: string, action: ImportRow["action"], conflictId: number | null = null) => ({
    entry: { email },
    conflictId,
    action,
  });

  it("runs each choice in file order and counts the outcomes", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { calls, store } = fakeStore((e) => e.startsWith("bad"));
    const rows = [
      row("ann@example.org", "overwrite", 1),
      row("bob@example.org", "duplicate", 2),
      row("bob@example.org", "duplicate", 2),
      row("bad@example.org", "create"),
      row("x@example.org", "skip"),
      row("new@example.org", "create"),
    ];
    const counts = await runImport(rows, existing, store);
    expect(calls).toEqual([
      "update 1 ann@example.org",
      "insert bob+3@example.org",
      "insert bob+3@example.org",
      "insert bad@example.org",
      "insert new@example.org",
    ]);
    expect(counts).toEqual({ imported: 4, skipped: 1, failed: 1 });
    expect(console.error).toHaveBeenCalledWith("import row failed:", expect.any(Error));
  });

  it("counts an overwrite without an existing account as failed, never inserting it", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { calls, store } = fakeStore();
    const counts = await runImport([row("a@b.org", "overwrite")], existing, store);
    expect(calls).toEqual([]);
    expect(counts.failed).toBe(1);
  });

  it.each([
    [{ imported: 2, skipped: 0, failed: 1 }, "2 imported, 1 failed"],
    [{ imported: 0, skipped: 3, failed: 0 }, "3 skipped"],
    [{ imported: 1, skipped: 1, failed: 1 }, "1 imported, 1 skipped, 1 failed"],
    [{ imported: 0, skipped: 0, failed: 0 }, "Done"],
  ])("toast for %o reads %j", (counts, text) => {
    expect(importToastText(counts)).toBe(text);
  });
});

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { openDatabase } from "../db";
import { startFakeCore, type FakeCore } from "../testing/sqliteCore";
import {
  backfillContacts,
  isNoReplyAddress,
  parseAddress,
  recordContactInteraction,
  recordContactSeen,
  searchContacts,
} from "./contacts";
import { upsertSearchIndex } from "./messages";

let core: FakeCore;
beforeEach(() => {
  core = startFakeCore();
});
afterEach(() => core.close());

describe("parseAddress", () => {
  it.each([
    ["Ann Lee <Ann@X.test>", { name: "Ann Lee", email: "Ann@X.test" }],
    ['  "Lee, Ann"  < ann@x.test >  ', { name: "Lee, Ann", email: "ann@x.test" }],
    ['"" <ann@x.test>', { name: null, email: "ann@x.test" }],
    ["<ann@x.test>", { name: null, email: "ann@x.test" }],
    ["Team <team>", { name: "Team", email: "team" }],
    ["ann@x.test", { name: null, email: "ann@x.test" }],
    ["Ann <>", null],
    ["Ann <> x@y.test", { name: null, email: "Ann <> x@y.test" }],
    ["just a name", null],
    ["   ", null],
  ])("%j", (text, expected) => {
    expect(parseAddress(text)).toEqual(expected);
  });
});

describe("isNoReplyAddress", () => {
  it.each([
    ["noreply@x.test", true],
    ["No-Reply@x.test", true],
    ["Do_Not_Reply@x.test", true],
    ["do.not-reply@x.test", true],
    ["NoReply", true],
    ["Updates@x.test", true],
    ["notification@x.test", true],
    ["automate@x.test", true],
    ["bounces@x.test", true],
    ["no--reply@x.test", false],
    ["newsletter@x.test", false],
    ["support-team@x.test", false],
    ["ann@noreply.test", false],
  ])("%s → %s", (address, expected) => {
    expect(isNoReplyAddress(address)).toBe(expected);
  });
});

async function contacts() {
  const db = await openDatabase();
  return db.select(
    "SELECT email, display_name, interaction_count, last_interaction_at IS NOT NULL AS touched FROM contacts ORDER BY id",
  );
}

describe("recording contacts", () => {
  it("seen records without counting; a send counts; names change only when given", async () => {
    await recordContactSeen("  Ann@X.test ", "Ann");
    await recordContactSeen("ann@x.test", "  ");
    expect(await contacts()).toEqual([
      { email: "ann@x.test", display_name: "Ann", interaction_count: 0, touched: 0 },
    ]);
    await recordContactInteraction("ANN@x.test");
    await recordContactInteraction("ann@x.test", "Ann Lee");
    expect(await contacts()).toEqual([
      { email: "ann@x.test", display_name: "Ann Lee", interaction_count: 2, touched: 1 },
    ]);
    await recordContactSeen("ann@x.test", "A. Lee");
    expect(await contacts()).toMatchObject([{ display_name: "A. Lee", interaction_count: 2 }]);
  });

  it("addresses without @ and no-reply addresses record nothing and run no statement", async () => {
    await recordContactSeen("ann");
    await recordContactInteraction("Do_Not_Reply@x.test");
    await recordContactSeen("");
    expect(core.calls).toEqual([]);
  });
});

describe("searchContacts", () => {
  beforeEach(async () => {
    const db = await openDatabase();
    await db.execute(
      "INSERT INTO contacts (email, display_name, interaction_count, last_interaction_at) VALUES " +
        "('b@x.test', 'Bob 100%', 2, 50), ('a@x.test', 'Al_ice', 2, 90), ('c@x.test', NULL, 0, NULL)," +
        "('d@x.test', 'D', 2, NULL), ('e_f@x.test', 'Ef', 0, NULL)",
    );
    core.calls.length = 0;
  });

  it("orders by sends, then last send (none as 0), then address", async () => {
    expect((await searchContacts("X.TEST")).map((c) => c.email)).toEqual([
      "a@x.test",
      "b@x.test",
      "d@x.test",
      "c@x.test",
      "e_f@x.test",
    ]);
    expect((await searchContacts("x.test", 2)).map((c) => c.email)).toEqual([
      "a@x.test",
      "b@x.test",
    ]);
  });

  it("matches % and _ literally, in names too", async () => {
    expect((await searchContacts("_")).map((c) => c.email)).toEqual(["a@x.test", "e_f@x.test"]);
    expect((await searchContacts("0%")).map((c) => c.email)).toEqual(["b@x.test"]);
    expect(await searchContacts("\\")).toEqual([]);
  });

  it("an empty query answers nothing without a statement", async () => {
    expect(await searchContacts("   ")).toEqual([]);
    expect(core.calls).toEqual([]);
  });
});

it("backfill records every distinct sender of the search index", async () => {
  await upsertSearchIndex(
    ["Ann <ann@x.test>", "ann@x.test", "noreply@x.test", "Team <team>", ""].map((from, i) => ({
      accountId: 1,
      folderPath: "INBOX",
      imapUid: i + 1,
      subject: null,
      fromAddress: from,
      toAddresses: null,
      snippet: null,
      receivedAt: null,
    })),
  );
  await backfillContacts();
  expect(await contacts()).toEqual([
    { email: "ann@x.test", display_name: "Ann", interaction_count: 0, touched: 0 },
  ]);
});

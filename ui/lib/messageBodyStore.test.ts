import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { ParsedMessage } from "./api";
import { useAccountsStore } from "./accountsStore";
import { openDatabase } from "./db";
import {
  bodyKey,
  fetchBody,
  resetMessageBodyStore,
  searchableText,
  useMessageBodyStore,
} from "./messageBodyStore";
import { addAccount, addFolderRow, settle, startMailCore, type MailCore } from "./testing/mailCore";

let core: MailCore;
let account: number;
let inbox: number;
let parsed: Record<number, ParsedMessage>;

const folder = (id: number, path: string) => ({
  id,
  accountId: account,
  name: path,
  path,
  specialUse: undefined,
  unreadCount: 0,
});

async function addMessage(folderId: number, uid: number, path = "INBOX") {
  const db = await openDatabase();
  await db.execute(
    "INSERT INTO messages (account_id, folder_id, imap_uid, subject) VALUES ($1, $2, $3, 's')",
    [account, folderId, uid],
  );
  await db.execute(
    "INSERT INTO search_index (account_id, folder_path, imap_uid) VALUES ($1, $2, $3)",
    [account, path, uid],
  );
}

const row = async (folderId: number, uid: number) =>
  (
    await (
      await openDatabase()
    ).select<Record<string, unknown>>(
      "SELECT html_body, text_body, attachments_json, body_fetched_at FROM messages " +
        "WHERE folder_id = $1 AND imap_uid = $2",
      [folderId, uid],
    )
  )[0];
const indexed = async (path: string, uid: number) =>
  (
    await (
      await openDatabase()
    ).select<{ text_body: string | null }>(
      "SELECT text_body FROM search_index WHERE folder_path = $1 AND imap_uid = $2",
      [path, uid],
    )
  )[0]?.text_body;

const state = () => useMessageBodyStore.getState();
const fetches = () => core.argsOf("imap_fetch_message_body");

beforeEach(async () => {
  core = startMailCore();
  resetMessageBodyStore();
  account = await addAccount(core);
  inbox = await addFolderRow(account, "INBOX", "inbox");
  useAccountsStore.setState({ folders: [folder(inbox, "INBOX"), folder(-3, "Archive")] });
  parsed = {};
  core.on("imap_fetch_message_body", (a) => {
    const p = parsed[a.uid as number];
    if (!p) throw "imap: no body for UID " + String(a.uid);
    return p;
  });
});
afterEach(() => core.close());

const message = (uid: number, over: Partial<ParsedMessage> = {}): ParsedMessage => ({
  uid,
  html: `<p>Body ${uid}</p>`,
  text: `Body ${uid}`,
  headers: [],
  attachments: [],
  unsubscribe: { mailto: null, http: "https://l.test/u", oneClick: true },
  ...over,
});

describe("fetchBody", () => {
  it("fetches from the server once, writes the row and the index, then serves from memory", async () => {
    await addMessage(inbox, 7);
    const attachment = { index: 0, filename: "a.pdf", contentType: "application/pdf", size: 3 };
    parsed[7] = message(7, { attachments: [attachment] });

    await fetchBody(account, "INBOX", 7);
    await settle();
    const key = bodyKey(account, "INBOX", 7);
    expect(state().bodies[key]).toEqual({
      html: "<p>Body 7</p>",
      text: "Body 7",
      attachments: [attachment],
      unsubscribe: { mailto: null, http: "https://l.test/u", oneClick: true },
    });
    expect(state().loading[key]).toBe(false);
    expect(fetches()[0]).toMatchObject({ folder: "INBOX", uid: 7, config: { password: "pw" } });
    const stored = await row(inbox, 7);
    expect(stored).toMatchObject({ html_body: "<p>Body 7</p>", text_body: "Body 7" });
    expect(JSON.parse(stored.attachments_json as string)).toEqual([attachment]);
    expect(stored.body_fetched_at).not.toBeNull();
    expect(await indexed("INBOX", 7)).toBe("Body 7");

    const callsBefore = core.calls.length;
    await fetchBody(account, "INBOX", 7);
    expect(core.calls.length).toBe(callsBefore);
  });

  it("reads a stored body without the server, with no unsubscribe targets", async () => {
    await addMessage(inbox, 8);
    const db = await openDatabase();
    await db.execute(
      "UPDATE messages SET html_body = '<b>x</b>', text_body = 'x', attachments_json = 'not json', " +
        "body_fetched_at = 1 WHERE imap_uid = 8",
    );
    await fetchBody(account, "INBOX", 8);
    expect(state().bodies[bodyKey(account, "INBOX", 8)]).toEqual({
      html: "<b>x</b>",
      text: "x",
      attachments: [],
      unsubscribe: null,
    });
    expect(fetches()).toEqual([]);
  });

  it("asks the server when the stored row has no body, and stores an empty list as NULL", async () => {
    await addMessage(inbox, 9);
    parsed[9] = message(9);
    await fetchBody(account, "INBOX", 9);
    await settle();
    expect(fetches()).toHaveLength(1);
    expect((await row(inbox, 9)).attachments_json).toBeNull();
  });

  it("keeps the same UID of two folders and two accounts apart", async () => {
    const other = await addAccount(core, "two@x.test");
    parsed[5] = message(5);
    await fetchBody(account, "INBOX", 5);
    parsed[5] = message(5, { html: "<p>other</p>" });
    await fetchBody(account, "Archive", 5);
    await fetchBody(other, "INBOX", 5);
    const bodies = state().bodies;
    expect(bodies[bodyKey(account, "INBOX", 5)].html).toBe("<p>Body 5</p>");
    expect(bodies[bodyKey(account, "Archive", 5)].html).toBe("<p>other</p>");
    expect(fetches()).toHaveLength(3);
  });

  it("touches no messages row of a placeholder folder but still writes the index by path", async () => {
    parsed[4] = message(4, { text: "", html: "<p>Hello&nbsp; <b>world</b></p>" });
    const db = await openDatabase();
    await db.execute(
      "INSERT INTO search_index (account_id, folder_path, imap_uid) VALUES ($1, 'Archive', 4)",
      [account],
    );
    await fetchBody(account, "Archive", 4);
    await settle();
    expect(core.statements().filter((q) => /messages/.test(q) && !/search_index/.test(q))).toEqual(
      [],
    );
    expect(await indexed("Archive", 4)).toBe("Hello&nbsp; world");
  });

  it("records a failure, clears it while the next fetch runs, and fetches again", async () => {
    await fetchBody(account, "INBOX", 3);
    const key = bodyKey(account, "INBOX", 3);
    expect(state().errors[key]).toBe("imap: no body for UID 3");
    expect(state().loading[key]).toBe(false);
    expect(state().bodies[key]).toBeUndefined();

    parsed[3] = message(3);
    const seen: (string | null)[] = [];
    const unsubscribe = useMessageBodyStore.subscribe((s) => seen.push(s.errors[key] ?? null));
    await fetchBody(account, "INBOX", 3);
    unsubscribe();
    expect(seen[0]).toBeNull();
    expect(state().bodies[key]).toBeDefined();
  });

  it("names a missing account as the front end's own failure", async () => {
    await fetchBody(999, "INBOX", 1);
    expect(state().errors[bodyKey(999, "INBOX", 1)]).toBe("Error: account 999 not found");
  });
});

describe("searchableText", () => {
  it.each([
    ["  as is \n", "<p>ignored</p>", "  as is \n"],
    ["", "<p>Hello&nbsp;\u00a0<b>world</b></p>\n", "Hello&nbsp; world"],
    [null, "<div>a</div><div>b</div>", "a b"],
    [null, null, ""],
  ])("text %j and html %j give %j", (text, html, expected) => {
    expect(searchableText(text, html)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";

import type { MessageSummary } from "./api";
import type { MessageRow } from "./data/records";
import { summary } from "./testing/summaries";
import {
  categoryOf,
  parseFlagsJson,
  threadsFromCache,
  threadsFromSummaries,
  UnionFind,
} from "./threading";

const NOW = 1_800_000_000_000;

const groupsOf = (summaries: MessageSummary[]) =>
  threadsFromSummaries(summaries, 1, 7, NOW).map((t) => t.memberUids);

describe("threadsFromSummaries", () => {
  it.each([
    {
      name: "a reply chain by In-Reply-To and References is one conversation, newest first",
      input: [
        summary(3, { references: ["m1@x.test", "m2@x.test"] }),
        summary(2, { inReplyTo: "m1@x.test" }),
        summary(1),
      ],
      groups: [[3, 2, 1]],
    },
    {
      name: "two replies to a parent that is not in the list join",
      input: [summary(5, { inReplyTo: "gone@x.test" }), summary(4, { inReplyTo: "gone@x.test" })],
      groups: [[5, 4]],
    },
    {
      name: "messages without any ids stay apart",
      input: [summary(9, { messageId: "" }), summary(8, { messageId: "" })],
      groups: [[9], [8]],
    },
    {
      name: "a shared Message-ID groups",
      input: [summary(2, { messageId: "same" }), summary(1, { messageId: "same" })],
      groups: [[2, 1]],
    },
    {
      name: "a message without date sorts after all dated mail",
      input: [summary(1, { date: null }), summary(2)],
      groups: [[2], [1]],
    },
    {
      name: "members are ordered by date even when the answer is not",
      input: [summary(1, { date: 10, inReplyTo: "m2@x.test" }), summary(2, { date: 20 })],
      groups: [[2, 1]],
    },
  ])("$name", ({ input, groups }) => {
    expect(groupsOf(input)).toEqual(groups);
  });

  it("summarises a conversation from its newest message and all members", () => {
    const [t] = threadsFromSummaries(
      [
        summary(3, {
          subject: "Re: plan",
          snippet: "latest",
          references: ["m1@x.test"],
          flags: ["Seen"],
          from: "Ann <ann@x.test>",
        }),
        summary(1, {
          flags: ["Flagged", "Vusk-Important"],
          from: "Bob <bob@x.test>",
          to: ["ANN <ann@x.test>", "Cy <cy@x.test>"],
        }),
      ],
      1,
      7,
      NOW,
    );
    expect(t).toMatchObject({
      id: 3,
      accountId: 1,
      folderId: 7,
      subject: "Re: plan",
      snippet: "latest",
      messageCount: 2,
      hasUnread: true,
      isPinned: true,
      isImportant: true,
      lastMessageAt: (1_700_000_000 + 3) * 1000,
      category: "people",
      participants: ["Ann <ann@x.test>", "me@x.test", "Bob <bob@x.test>", "Cy <cy@x.test>"],
    });
  });

  it("fills the defaults of missing fields and keeps at most ten participants", () => {
    const to = Array.from({ length: 12 }, (_, i) => `p${i}@x.test`);
    const [t] = threadsFromSummaries(
      [summary(1, { subject: null, from: null, to, date: null })],
      1,
      7,
      NOW,
    );
    expect(t.subject).toBe("(no subject)");
    expect(t.lastMessageAt).toBe(0);
    expect(t.participants).toHaveLength(10);
    expect(t.participants[0]).toBe("Unknown");
  });

  it("hides a snoozed message and shows the rest of its conversation", () => {
    const ahead = `Ostrel-SnoozedUntil:${NOW / 1000 + 3600}`;
    const past = `Ostrel-SnoozedUntil:${NOW / 1000 - 60}`;
    const threads = threadsFromSummaries(
      [
        summary(3, { flags: [ahead], inReplyTo: "m1@x.test" }),
        summary(1),
        summary(2, { flags: [past] }),
      ],
      1,
      7,
      NOW,
    );
    expect(threads.map((t) => t.memberUids)).toEqual([[2], [1]]);
  });
});

const row = (uid: number, over: Partial<MessageRow> = {}): MessageRow => ({
  id: uid,
  thread_id: null,
  account_id: 1,
  folder_id: 7,
  imap_uid: uid,
  message_id_header: `m${uid}@x.test`,
  in_reply_to: null,
  references_header: null,
  from_address: "ann@x.test",
  to_addresses: "me@x.test, , you@x.test",
  cc_addresses: null,
  bcc_addresses: null,
  subject: `S${uid}`,
  snippet: `snip ${uid}`,
  html_body: null,
  text_body: null,
  received_at: 100 + uid,
  flags: '["Seen"]',
  is_unread: 0,
  is_starred: 0,
  is_important: 0,
  has_attachments: 0,
  is_bulk: 0,
  is_auto: 0,
  attachments_json: null,
  body_fetched_at: null,
  ...over,
});

describe("threadsFromCache", () => {
  it("threads cached rows by their header columns and reads their flag columns", () => {
    const threads = threadsFromCache(
      [
        row(3, { references_header: "  m1@x.test\tzz@x.test ", has_attachments: 1 }),
        row(2, { flags: "not json", is_bulk: 1 }),
        row(1, { flags: null }),
      ],
      1,
      7,
      NOW,
    );
    expect(threads).toHaveLength(2);
    expect(threads[0]).toMatchObject({
      memberUids: [3, 1],
      snippet: "snip 3",
      hasUnread: true,
      hasAttachments: true,
      participants: ["ann@x.test", "me@x.test", "you@x.test"],
    });
    expect(threads[1]).toMatchObject({ memberUids: [2], category: "newsletters", hasUnread: true });
  });

  it("drops rows whose cached flags snooze them now", () => {
    const flags = JSON.stringify([`Vusk-SnoozedUntil:${NOW / 1000 + 10}`]);
    expect(threadsFromCache([row(1, { flags }), row(2)], 1, 7, NOW).map((t) => t.id)).toEqual([2]);
  });
});

describe("categoryOf", () => {
  it.each([
    [false, false, "No-Reply <no-reply@x.test>", "notifications"],
    [false, false, "do_not_reply@x.test", "notifications"],
    [false, false, "Notifications@x.test", "notifications"],
    [false, false, "bounce@x.test", "notifications"],
    [false, false, "noreplyz@x.test", "people"],
    [false, false, "Ann <>", "people"],
    [false, false, "Unknown", "people"],
    [true, true, "ann@x.test", "newsletters"],
    [false, true, "ann@x.test", "notifications"],
  ] as const)("bulk %s, auto %s, from %s: %s", (isBulk, isAuto, from, category) => {
    expect(categoryOf(isBulk, isAuto, from)).toBe(category);
  });
});

describe("parseFlagsJson and UnionFind", () => {
  it("keeps only the text entries of a JSON array", () => {
    expect(parseFlagsJson('["Seen", 3, "x"]')).toEqual(["Seen", "x"]);
    expect(parseFlagsJson('{"a":1}')).toEqual([]);
    expect(parseFlagsJson("[")).toEqual([]);
  });

  it("compresses paths to the root", () => {
    const uf = new UnionFind();
    uf.union("a", "b");
    uf.union("b", "c");
    uf.union("d", "a");
    expect(["a", "b", "c", "d"].map((k) => uf.find(k))).toEqual(["c", "c", "c", "c"]);
  });
});

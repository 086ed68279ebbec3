import { beforeEach, describe, expect, it } from "vitest";

import { resetAccountsStore, useAccountsStore, type Account } from "./accountsStore";
import { useComposeStore } from "./composeStore";
import { bodyKey, resetMessageBodyStore, useMessageBodyStore } from "./messageBodyStore";
import { openReplyFor } from "./replyRequests";
import { testThread } from "./testing/threads";

const ann = { id: 1, email: "ann@example.org", signatureHtml: "<p>Ann</p>" } as Account;
const thread = testThread(7, { accountId: 1 });

beforeEach(() => {
  resetAccountsStore();
  resetMessageBodyStore();
  useComposeStore.setState({ ...useComposeStore.getInitialState(), available: true }, true);
  useAccountsStore.setState({ accounts: [ann] });
  useMessageBodyStore.setState({
    bodies: {
      [bodyKey(1, "INBOX", 7)]: {
        html: "<p>hi</p>",
        text: "hi",
        attachments: [],
        unsubscribe: null,
      },
    },
  });
});

describe("openReplyFor", () => {
  it("quotes the held body of the folder and signs with the account's signature", () => {
    openReplyFor("replyAll", thread, "INBOX");
    expect(useComposeStore.getState().request).toEqual({
      mode: "replyAll",
      thread,
      html: "<p>hi</p>",
      text: "hi",
      ownAddress: "ann@example.org",
      signatureHtml: "<p>Ann</p>",
    });
  });

  it("forwards without a quote when the body is held for another folder only", () => {
    openReplyFor("forward", thread, "Archive");
    expect(useComposeStore.getState().request).toMatchObject({ html: null, text: null });
  });

  it("replies to all only with a known account, and opens nothing without the compose window", () => {
    useAccountsStore.setState({ accounts: [] });
    openReplyFor("replyAll", thread, "INBOX");
    expect(useComposeStore.getState().open).toBe(false);
    openReplyFor("reply", thread, "INBOX");
    expect(useComposeStore.getState().request).toMatchObject({
      mode: "reply",
      signatureHtml: null,
    });

    useComposeStore.setState({ ...useComposeStore.getInitialState(), available: false }, true);
    openReplyFor("reply", thread, "INBOX");
    expect(useComposeStore.getState().open).toBe(false);
  });
});

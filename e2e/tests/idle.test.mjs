// An IDLE watcher started by the page announces a new message to the page as "imap-update".
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { startDovecot } from "../dovecot.mjs";
import { pageCall, startApp, waitFor } from "../harness.mjs";

let dovecot;
let app;

before(async () => {
  dovecot = await startDovecot();
  if (!dovecot) return;
  // The program trusts the test CA through the standard variable, like any TLS client here.
  process.env.SSL_CERT_FILE = dovecot.env.SSL_CERT_FILE;
  app = await startApp(process.env.OSTREL_E2E_EXE);
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
});

test("the page receives imap-update from a watcher it started", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  await app.driver.executeScript(`
    window.__imapUpdates = [];
    const receive = window.__ostrelReceive;
    window.__ostrelReceive = (text) => {
      const msg = JSON.parse(text);
      if (msg.kind === "event" && msg.event === "imap-update") window.__imapUpdates.push(msg.payload);
      if (receive) receive(text);
    };
  `);
  const started = await pageCall(app.driver, "imap_idle_start", {
    accountId: 3,
    config: dovecot.config,
    folder: "INBOX",
  });
  assert.deepEqual(started, { ok: true, value: null });
  // The watcher connects, selects and enters IDLE in the background; give it a moment.
  await new Promise((r) => setTimeout(r, 2000));
  await dovecot.append("INBOX");
  const updates = await waitFor(
    async () => {
      const u = await app.driver.executeScript("return window.__imapUpdates;");
      return u.length > 0 ? u : null;
    },
    15000,
    "an imap-update event",
  );
  assert.deepEqual(updates, [{ accountId: 3, folder: "INBOX" }]);
  assert.deepEqual(
    await pageCall(app.driver, "imap_idle_stop", { accountId: 3, folder: "INBOX" }),
    {
      ok: true,
      value: null,
    },
  );
});

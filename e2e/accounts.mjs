// Puts an account for the test Dovecot into a running program's store the way the data layer
// writes one (row with the keychain marker, password in the Secret Service), then reloads the
// page so it starts with that account, as after a restart.
import assert from "node:assert/strict";

import { pageCall, waitFor } from "./harness.mjs";

const MARKER = "__keychain__";

async function openStore(driver) {
  const url = await pageCall(driver, "get_database_url");
  assert.equal(url.ok, true, JSON.stringify(url));
  const loaded = await pageCall(driver, "plugin:sql|load", { db: url.value });
  assert.equal(loaded.ok, true, JSON.stringify(loaded));
  return url.value;
}

export async function sql(driver, query, values = []) {
  const db = await openStore(driver);
  const op = /^\s*select/i.test(query) ? "plugin:sql|select" : "plugin:sql|execute";
  const answer = await pageCall(driver, op, { db, query, values });
  assert.equal(answer.ok, true, `${query}: ${JSON.stringify(answer)}`);
  return answer.value;
}

// Answers the new account's id. `dovecot` is what startDovecot() answered.
export async function addAccount(app, dovecot, { email, displayName = null, reload = true } = {}) {
  const { driver } = app;
  const address = email ?? dovecot.config.username;
  const result = await sql(
    driver,
    "INSERT INTO accounts (email, display_name, imap_host, imap_port, imap_security, " +
      "imap_username, imap_password_enc, smtp_mode, smtp_host, smtp_port, smtp_security, " +
      "smtp_username, smtp_password_enc) " +
      "VALUES ($1, $2, $3, $4, 'ssl', $5, $6, 'smtp', $3, 2525, 'none', $5, $6)",
    [address, displayName, dovecot.config.host, dovecot.config.port, dovecot.config.username, MARKER],
  );
  const id = Number(result.lastInsertId);
  for (const key of [`imap.${id}`, `smtp.${id}`]) {
    const saved = await pageCall(driver, "secrets_save", { key, value: dovecot.config.password });
    assert.equal(saved.ok, true, `secrets_save ${key}: ${JSON.stringify(saved)}`);
  }
  if (reload) await reloadPage(app);
  return id;
}

// Reloads the page and waits until the front end has started again.
export async function reloadPage({ driver }) {
  await driver.executeScript("window.__ostrelBeforeReload = true; location.reload();");
  await waitFor(
    async () =>
      driver.executeScript(
        "return !window.__ostrelBeforeReload && document.readyState === 'complete' && " +
          "!!document.querySelector('.main-layout');",
      ),
    15000,
    "the page after a reload",
  );
}

// A new user's way through the accounts settings in the real window: add an account on the test
// Dovecot with the editor (connection test included), see it stored, listed with its folders and
// in the sidebar, export it to a sealed file and import it back as a second account.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By } from "selenium-webdriver";

import { sql } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { pageCall, startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "artifacts");

const ADDRESS = "ostrel-test@mail.test";
const BACKUP_PASSWORD = "long enough pass";

let dovecot;
let app;
let work;
let answers;

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  dovecot = await startDovecot();
  if (!dovecot) return;
  process.env.SSL_CERT_FILE = dovecot.env.SSL_CERT_FILE;
  work = mkdtempSync(join(tmpdir(), "ostrel-accounts-e2e-"));
  answers = join(work, "dialog-answers.json");
  writeFileSync(answers, "{}");
  app = await startApp(process.env.OSTREL_E2E_EXE, {
    env: { OSTREL_TEST_DIALOG_ANSWERS: answers },
  });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

const SIDEBAR = "//nav[contains(@class, 'pane-sidebar')]";
const xpathText = (text) => `normalize-space(.)=${JSON.stringify(text)}`;
const find = (xpath) => app.driver.findElement(By.xpath(xpath));

async function click(name, within = "") {
  await waitFor(
    async () => {
      const el = await find(
        `${within}//button[${xpathText(name)} or @aria-label=${JSON.stringify(name)}]`,
      );
      if (!(await el.isEnabled())) return false;
      await el.click();
      return true;
    },
    10000,
    `the button ${name}`,
  );
}

const field = (name) => app.driver.findElement(By.css(`[name="${name}"]`));

async function typeInto(name, text) {
  const el = await field(name);
  await el.clear();
  await el.sendKeys(text);
  assert.equal(await el.getAttribute("value"), String(text), `the field ${name}`);
}

async function choose(selectCss, value) {
  await app.driver.findElement(By.css(`${selectCss} option[value="${value}"]`)).click();
}

async function waitForText(text, ms = 10000) {
  return waitFor(
    async () => (await app.driver.findElements(By.xpath(`//*[${xpathText(text)}]`))).length > 0,
    ms,
    `the text "${text}"`,
  );
}

async function screenshot(name) {
  await new Promise((r) => setTimeout(r, 300));
  writeFileSync(join(artifacts, name), await app.driver.takeScreenshot(), "base64");
}

const scrollSettings = (to) =>
  app.driver.executeScript(
    `const c = document.querySelector('.settings-content'); c.scrollTop = ${to};`,
  );

const toastTexts = () =>
  app.driver.executeScript(
    "return [...document.querySelectorAll('.toast-message')].map((t) => t.textContent.trim());",
  );

async function openAccountsSettings() {
  await click("Settings", SIDEBAR);
  await waitFor(
    async () => (await app.driver.findElements(By.css(".accounts-settings"))).length === 1,
    10000,
    "the accounts pane",
  );
}

test("add an account with the editor, see it stored and listed, export and import it back", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  const { host, port, username, password } = dovecot.config;

  await openAccountsSettings();
  await waitForText("No accounts yet");
  await screenshot("accounts-pane-empty.png");

  // The editor guesses the servers from the address; the user corrects them for this server.
  await click("Add account");
  await typeInto("email", ADDRESS);
  assert.equal(await (await field("imapHost")).getAttribute("value"), "mail.mail.test");
  assert.equal(await (await field("displayName")).getAttribute("value"), "ostrel-test");
  await typeInto("displayName", "Test mailbox");
  await typeInto("imapHost", host);
  await typeInto("imapPort", port);
  await typeInto("imapUsername", username);
  await typeInto("imapPassword", password);
  await click("Test IMAP connection");
  await waitForText("Connected and authenticated.", 20000);

  await typeInto("smtpHost", host);
  await typeInto("smtpPort", 2525);
  await choose('[name="smtpSecurity"]', "none");
  await typeInto("smtpUsername", username);
  await typeInto("smtpPassword", password);
  await waitFor(
    async () => (await app.driver.findElements(By.css(".plain-security-warning"))).length === 1,
    5000,
    "the plain SMTP warning",
  );
  await scrollSettings(0);
  await screenshot("accounts-editor-top.png");
  await scrollSettings(100000);
  await screenshot("accounts-editor-bottom.png");

  await click("Save account");
  await waitFor(
    async () => (await app.driver.findElements(By.css(".account-card"))).length === 1,
    10000,
    "the saved account in the list",
  );
  const line = await app.driver
    .findElement(By.css(".account-card-servers"))
    .getAttribute("textContent");
  assert.equal(line, `${ADDRESS} · IMAP ${host}:${port} · SMTP ${host}:2525`);

  const [row] = await sql(
    app.driver,
    "SELECT id, email, display_name, imap_host, imap_port, imap_username, imap_password_enc, " +
      "smtp_security, smtp_password_enc FROM accounts",
  );
  assert.deepEqual(row, {
    id: row.id,
    email: ADDRESS,
    display_name: "Test mailbox",
    imap_host: host,
    imap_port: port,
    imap_username: username,
    imap_password_enc: "__keychain__",
    smtp_security: "none",
    smtp_password_enc: "__keychain__",
  });
  const secret = await pageCall(app.driver, "secrets_load", { key: `imap.${row.id}` });
  assert.deepEqual(secret, { ok: true, value: password });

  // The accounts store lists the server's folders into the local store.
  const serverFolders = await dovecot.folders();
  const stored = await waitFor(
    async () => {
      const rows = await sql(app.driver, "SELECT path FROM folders WHERE account_id = $1", [
        row.id,
      ]);
      return rows.length >= serverFolders.length ? rows.map((r) => r.path) : null;
    },
    15000,
    "the account's folders in the store",
  );
  assert.deepEqual([...stored].sort(), [...serverFolders].sort());
  await screenshot("accounts-pane-one.png");

  // The sidebar shows the account and its folders once the settings close.
  await click("Close settings");
  await waitFor(
    async () => {
      const text = await (await find(SIDEBAR)).getAttribute("textContent");
      return text.includes("Test mailbox") && text.includes("Inbox");
    },
    10000,
    "the account and its inbox in the sidebar",
  );
  await screenshot("accounts-sidebar.png");

  // Export to a sealed file.
  const backupPath = join(work, "accounts.ostrel");
  writeFileSync(answers, JSON.stringify({ save: backupPath }));
  await openAccountsSettings();
  await click("Account actions");
  await click("Export accounts…");
  await typeInto("masterPassword", BACKUP_PASSWORD);
  await typeInto("confirmPassword", BACKUP_PASSWORD);
  await screenshot("accounts-export-dialog.png");
  await click("Export");
  await waitFor(
    async () => (await toastTexts()).includes("Exported 1 account"),
    20000,
    "the export toast",
  );
  const sealed = JSON.parse(readFileSync(backupPath, "utf8"));
  assert.deepEqual(Object.keys(sealed), [
    "version",
    "kdf",
    "salt_b64",
    "nonce_b64",
    "ciphertext_b64",
  ]);
  assert.equal(sealed.kdf, "argon2id");
  assert.ok(!readFileSync(backupPath, "utf8").includes(ADDRESS), "the backup is sealed");

  // Import it back as a new account beside the existing one.
  writeFileSync(answers, JSON.stringify({ open: backupPath }));
  await click("Account actions");
  await click("Import accounts…");
  await click("Browse…");
  await waitFor(
    async () => (await (await field("backupFile")).getAttribute("value")) === backupPath,
    5000,
    "the chosen backup file",
  );
  await typeInto("backupPassword", BACKUP_PASSWORD);
  await click("Continue");
  await waitForText("Already in this Ostrel", 20000);
  await choose(`select[aria-label="Action for ${ADDRESS}"]`, "duplicate");
  await screenshot("accounts-import-preview.png");
  await click("Import");
  await waitFor(async () => (await toastTexts()).includes("1 imported"), 10000, "the import toast");
  await waitFor(
    async () => (await app.driver.findElements(By.css(".account-card"))).length === 2,
    10000,
    "the imported account in the list",
  );
  await screenshot("accounts-pane-two.png");

  const rows = await sql(app.driver, "SELECT id, email, imap_host, imap_port FROM accounts");
  assert.deepEqual(
    rows.map((r) => [r.email, r.imap_host, r.imap_port]),
    [
      [ADDRESS, host, port],
      ["ostrel-test+2@mail.test", host, port],
    ],
  );
  const copied = await pageCall(app.driver, "secrets_load", { key: `imap.${rows[1].id}` });
  assert.deepEqual(copied, { ok: true, value: password });
});

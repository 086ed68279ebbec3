// The settings in the real window: every section drawn in dark and light, a theme choice applied
// and stored, and a rule made in the rule editor that marks a sender's new mail read on the test
// Dovecot once IDLE reports it.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { By } from "selenium-webdriver";

import { addAccount, sql } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "artifacts");
const fixtures = join(here, "..", "fixtures", "settings");

const SECTIONS = [
  "Accounts",
  "Signature",
  "Appearance",
  "General",
  "Rules",
  "Keyboard",
  "About",
];

// One data folder for the file, so a restart finds what the first run stored.
const home = mkdtempSync(join(tmpdir(), "ostrel-settings-"));
let dovecot;
let app;

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  dovecot = await startDovecot();
  if (dovecot) process.env.SSL_CERT_FILE = dovecot.env.SSL_CERT_FILE;
  app = await startApp(process.env.OSTREL_E2E_EXE, { dir: home });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
  rmSync(home, { recursive: true, force: true });
});

const xpathText = (text) => `normalize-space(.)=${JSON.stringify(text)}`;

async function button(name, within = "") {
  return app.driver.findElement(
    By.xpath(
      `${within}//button[${xpathText(name)} or @aria-label=${JSON.stringify(name)}]`,
    ),
  );
}

async function click(name, within = "") {
  await waitFor(
    async () => {
      await (await button(name, within)).click();
      return true;
    },
    10000,
    `the button ${name}`,
  );
}

const inSettingsNav = "//nav[@aria-label='Settings sections']";

// The user's way in: the "Settings" button at the foot of the sidebar.
async function openSettings() {
  await click("Settings");
  await waitFor(
    async () =>
      (await app.driver.findElements(By.css(".settings-shell"))).length === 1,
    10000,
    "the settings to open",
  );
}

async function screenshot(name) {
  // Let the segmented controls' thumbs settle and two frames be drawn after a change.
  await new Promise((r) => setTimeout(r, 400));
  await app.driver.executeAsyncScript(
    "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
  );
  writeFileSync(
    join(artifacts, name),
    await app.driver.takeScreenshot(),
    "base64",
  );
}

async function chooseInRow(row, option) {
  const radio = await app.driver.findElement(
    By.xpath(
      `//div[contains(@class,'settings-row')][.//div[@class='settings-row-label' and ${xpathText(
        row,
      )}]]//button[@role='radio' and ${xpathText(option)}]`,
    ),
  );
  await radio.click();
}

const rootClass = () =>
  app.driver.executeScript("return document.documentElement.className;");

async function storedSetting(key) {
  const rows = await sql(
    app.driver,
    "SELECT value FROM settings WHERE key = $1",
    [key],
  );
  return rows[0]?.value ?? null;
}

async function visitSections(theme) {
  for (const label of SECTIONS) {
    await click(label, inSettingsNav);
    const current = await button(label, inSettingsNav);
    assert.equal(await current.getAttribute("aria-current"), "page");
    await screenshot(`settings-${label.toLowerCase()}-${theme}.png`);
    if (label === "General") {
      await app.driver.executeScript(
        "const c = document.querySelector('.settings-content'); c.scrollTop = c.scrollHeight;",
      );
      await screenshot(`settings-general-end-${theme}.png`);
    }
  }
}

test("every section shows in dark and light; a chosen theme applies at once and is stored", async () => {
  await openSettings();
  await click("Appearance", inSettingsNav);
  await chooseInRow("Theme", "Dark");
  assert.equal(await rootClass(), "dark");
  await visitSections("dark");
  await click("General", inSettingsNav);
  await chooseInRow("Quiet hours", "On");
  const times = await app.driver.executeScript(
    "return [...document.querySelectorAll('.settings-time')].map((i) => i.value);",
  );
  assert.deepEqual(times, ["22:00", "08:00"]);
  await screenshot("settings-general-quiet-hours-dark.png");
  await chooseInRow("Quiet hours", "Off");
  await click("Rules", inSettingsNav);
  await click("Add rule");
  await screenshot("settings-rule-editor-dark.png");
  await click("Cancel");
  assert.equal(
    (await app.driver.findElements(By.css(".rule-editor"))).length,
    0,
  );

  await click("Appearance", inSettingsNav);
  await chooseInRow("Theme", "Light");
  assert.equal(await rootClass(), "");
  await waitFor(
    async () => (await storedSetting("theme")) === "light",
    5000,
    "theme stored",
  );
  await visitSections("light");

  // Each opening starts on Accounts again.
  await click("Close settings");
  await openSettings();
  const accounts = await button("Accounts", inSettingsNav);
  assert.equal(await accounts.getAttribute("aria-current"), "page");
  await click("Close settings");
});

test("Black is the page's theme from the first drawing after a restart", async () => {
  await openSettings();
  await click("Appearance", inSettingsNav);
  await chooseInRow("Theme", "Black");
  assert.equal(await rootClass(), "black");
  await waitFor(
    async () => (await storedSetting("theme")) === "black",
    5000,
    "theme stored",
  );
  await app.stop();
  app = await startApp(process.env.OSTREL_E2E_EXE, { dir: home });
  await waitFor(
    async () =>
      app.driver.executeScript(
        "return !!document.querySelector('.main-layout');",
      ),
    15000,
    "the page after the restart",
  );
  assert.equal(await rootClass(), "black");
  await screenshot("settings-restart-black.png");
});

async function typeInto(label, text) {
  const field = await app.driver.findElement(
    By.xpath(
      `//label[.//span[${xpathText(label)}]]//input | //input[@aria-label=${JSON.stringify(label)}]`,
    ),
  );
  await field.clear();
  await field.sendKeys(text);
}

async function createRule(name, sender) {
  await openSettings();
  await click("Rules", inSettingsNav);
  await click("Add rule");
  await typeInto("Name", name);
  await typeInto("Condition value", sender);
  await screenshot("settings-rule-editor-light.png");
  await click("Save rule");
  await waitFor(
    async () =>
      (
        await app.driver.findElements(
          By.xpath(`//li[.//div[${xpathText(name)}]]`),
        )
      ).length,
    5000,
    "the saved rule in the list",
  );
  await screenshot("settings-rules-list-light.png");
  await click("Close settings");
}

test("a rule made in the editor is stored and marks a sender's new mail read", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  const accountId = await addAccount(app, dovecot);
  await createRule("Ann is read", "ann@sender.test");
  assert.deepEqual(
    await sql(
      app.driver,
      "SELECT account_id, name, enabled, sort_order, conditions_json, actions_json FROM rules",
    ),
    [
      {
        account_id: null,
        name: "Ann is read",
        enabled: 1,
        sort_order: 0,
        conditions_json:
          '[{"field":"from","op":"contains","value":"ann@sender.test"}]',
        actions_json: '[{"type":"mark_read"}]',
      },
    ],
  );

  // Rules run on mail newer than the folder's first fetch in this page's life. The first IDLE
  // report gives that fetch; the watcher may start a moment after the account loads, so the
  // first message is repeated until it has been fetched into the cache.
  const cachedCount = async () =>
    (
      await sql(
        app.driver,
        "SELECT COUNT(*) AS n FROM messages WHERE account_id = $1",
        [accountId],
      )
    )[0].n;
  let fetched = false;
  for (let attempt = 0; attempt < 6 && !fetched; attempt++) {
    await dovecot.append("INBOX");
    fetched = await waitFor(
      async () => (await cachedCount()) > attempt,
      5000,
      "first fetch",
    ).catch(() => false);
  }
  assert.ok(fetched, "the inbox was never fetched after an IDLE report");

  await dovecot.appendFile("INBOX", join(fixtures, "from-bob.eml"));
  await dovecot.appendFile("INBOX", join(fixtures, "from-ann.eml"));
  const flagsOf = async (subject) =>
    (await dovecot.messages("INBOX")).find((m) => m.subject === subject)
      ?.flags ?? [];
  await waitFor(
    async () => (await flagsOf("From Ann")).includes("\\Seen"),
    20000,
    "Ann's mail read",
  );
  // Bob's mail was fetched in the same run or before; the rule leaves it unread.
  await waitFor(
    async () =>
      (
        await sql(
          app.driver,
          "SELECT COUNT(*) AS n FROM messages WHERE subject = 'From Bob'",
        )
      )[0].n === 1,
    10000,
    "Bob's mail fetched",
  );
  assert.equal((await flagsOf("From Bob")).includes("\\Seen"), false);
});

// The keyboard in the real window against the test Dovecot: walking the list with j and k,
// x ticking a row, and m with the move palette moving the open conversation on the server.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { addAccount } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, "..", "fixtures", "shortcuts");
const artifacts = join(here, "..", "artifacts");

let dovecot = null;
let app = null;

before(async () => {
  dovecot = await startDovecot();
  if (!dovecot) return;
  await dovecot.appendFile("INBOX", join(fixtures, "older.eml"));
  await dovecot.appendFile("INBOX", join(fixtures, "newer.eml"));
  app = await startApp(process.env.OSTREL_E2E_EXE, {
    env: { SSL_CERT_FILE: dovecot.env.SSL_CERT_FILE },
  });
  await addAccount(app, dovecot);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
});

// Subjects of the selected and the ticked rows, in screen order.
const listState = (driver) =>
  driver.executeScript(`
    const subjects = (sel) => [...document.querySelectorAll(sel)]
      .map((r) => r.querySelector(".thread-row-subject-text").textContent);
    return {
      rows: subjects(".thread-row"),
      selected: subjects(".thread-row.is-selected"),
      checked: subjects(".thread-row.is-checked"),
    };`);

// Keys typed with the focus on the page, not in a field.
async function press(driver, ...keys) {
  await driver.executeScript("document.activeElement?.blur();");
  await driver
    .actions()
    .sendKeys(...keys)
    .perform();
}

test("j, k and x walk and tick the list in the store's order", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here");
  const { driver } = app;
  await waitFor(
    async () => (await listState(driver)).rows.length === 2,
    20000,
    "the two conversations",
  );
  assert.deepEqual((await listState(driver)).rows, ["Invoice 2291", "Garden plan for spring"]);
  await press(driver, "j");
  await waitFor(async () => (await listState(driver)).selected[0] === "Invoice 2291");
  await press(driver, "j");
  await waitFor(async () => (await listState(driver)).selected[0] === "Garden plan for spring");
  await press(driver, "j", "k");
  await waitFor(async () => (await listState(driver)).selected[0] === "Invoice 2291");
  await press(driver, "x");
  await waitFor(async () => (await listState(driver)).checked[0] === "Invoice 2291");
  await press(driver, "x");
  await waitFor(async () => (await listState(driver)).checked.length === 0);
});

test("m opens the palette, which moves the open conversation to the chosen folder", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here");
  const { driver } = app;
  await press(driver, "m");
  const field = await waitFor(
    async () => (await driver.findElements(By.css('input[placeholder="Move to folder…"]')))[0],
    5000,
    "the palette",
  );
  const offered = () =>
    driver.executeScript(
      "return [...document.querySelectorAll('.palette-row .palette-row-name')].map((e) => e.textContent);",
    );
  const all = await offered();
  assert.ok(!all.includes("Inbox"), "the conversation's own folder is not offered");
  assert.ok(all.includes("Archive") && all.includes("Trash"), JSON.stringify(all));

  await field.sendKeys("zzz");
  assert.equal(
    await driver.findElement(By.css(".palette-empty")).getAttribute("textContent"),
    "No matching folders.",
  );
  await field.sendKeys(Key.ENTER);
  assert.equal((await driver.findElements(By.css(".palette-panel"))).length, 1);

  for (let i = 0; i < 3; i++) await field.sendKeys(Key.BACK_SPACE);
  await field.sendKeys("arch");
  assert.deepEqual(await offered(), ["Archive"]);
  await new Promise((r) => setTimeout(r, 400));
  writeFileSync(join(artifacts, "move-palette.png"), await driver.takeScreenshot(), "base64");
  await field.sendKeys(Key.ENTER);
  assert.equal((await driver.findElements(By.css(".palette-panel"))).length, 0);

  await waitFor(
    async () => (await dovecot.messages("Archive")).some((m) => m.subject === "Invoice 2291"),
    20000,
    "the conversation in Archive on the server",
  );
  await waitFor(
    async () => !(await dovecot.messages("INBOX")).some((m) => m.subject === "Invoice 2291"),
    20000,
    "the conversation gone from INBOX",
  );
  assert.deepEqual((await listState(driver)).rows, ["Garden plan for spring"]);
});

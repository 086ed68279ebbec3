// The sidebar in the real window against the test Dovecot: an account with unseen mail shows
// its folders and counts; a folder is created, renamed and deleted from the sidebar's own menus
// and fields, and each change is read back from the server.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";
import { By, Key } from "selenium-webdriver";

import { addAccount, sql } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const artifacts = join(here, "..", "artifacts");

// The window is drawn a moment after the page changes.
async function screenshot(driver, name) {
  await new Promise((r) => setTimeout(r, 400));
  writeFileSync(join(artifacts, name), await driver.takeScreenshot(), "base64");
}

let dovecot = null;
let app = null;

before(async () => {
  dovecot = await startDovecot();
  if (!dovecot) return;
  for (let i = 0; i < 3; i++) await dovecot.append("INBOX");
  await dovecot.append("Junk");
  app = await startApp(process.env.OSTREL_E2E_EXE, {
    env: { SSL_CERT_FILE: dovecot.env.SSL_CERT_FILE },
  });
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
});

// [label, badge] of every folder row, and the unread of every account as read aloud.
const sidebarState = (driver) =>
  driver.executeScript(`
    const nav = document.querySelector('nav[aria-label="Navigation"]');
    const text = (el, sel) => el.querySelector(sel)?.textContent ?? null;
    return {
      folders: [...nav.querySelectorAll(".sidebar-nav-item")].map((b) => [
        text(b, ".sidebar-nav-label"),
        text(b, ".sidebar-nav-badge"),
      ]),
      accounts: [...nav.querySelectorAll(".sidebar-account-button")].map((b) => [
        text(b, ".sidebar-account-name"),
        text(b, ".sidebar-account-email"),
        b.querySelector(".unread-count")?.getAttribute("aria-label") ?? null,
      ]),
    };`);

const folderRow = (driver, label) =>
  driver.findElement(
    By.xpath(
      `//nav[@aria-label="Navigation"]//button[contains(@class,"sidebar-nav-item")]` +
        `[.//span[@class="sidebar-nav-label" and text()="${label}"]]`,
    ),
  );

// On a timeout the error names the toasts that were shown instead.
const toastShown = (driver, text) =>
  waitFor(
    async () => {
      const shown = await driver.executeScript(
        "return document.querySelector('.toast-viewport')?.innerText ?? '';",
      );
      if (shown.includes(text)) return true;
      throw new Error(`toasts: ${JSON.stringify(shown)}`);
    },
    20000,
    `the toast "${text}"`,
  );

const serverHas = (name, present = true) =>
  waitFor(
    async () => (await dovecot.folders()).includes(name) === present,
    15000,
    `${name} ${present ? "on" : "gone from"} the server`,
  );

async function openMenu(driver, label) {
  await driver
    .actions()
    .contextClick(await folderRow(driver, label))
    .perform();
  return driver.findElement(By.css(".folder-menu"));
}

test("the sidebar shows the account, its folders and unread counts", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here");
  const { driver } = app;
  await addAccount(app, dovecot, { displayName: "Test Person" });
  const state = await waitFor(
    async () => {
      const s = await sidebarState(driver);
      const badge = (name) => s.folders.find(([label]) => label === name)?.[1];
      // The counts arrive one status request after another.
      return badge("Inbox") === "3" && badge("Junk") === "1" ? s : null;
    },
    20000,
    "the listed folders with their counts",
  );
  await screenshot(driver, "sidebar.png");
  assert.deepEqual(state.folders.slice(0, 2), [
    ["Starred", null],
    ["Inbox", "3"],
  ]);
  assert.deepEqual(
    state.folders.find(([l]) => l === "Junk"),
    ["Junk", "1"],
  );
  for (const name of ["Sent", "Drafts", "Archive", "Trash"]) {
    assert.ok(
      state.folders.some(([l]) => l === name),
      name,
    );
  }
  // Only inboxes count toward the account.
  assert.deepEqual(state.accounts, [["Test Person", dovecot.config.username, "3 unread"]]);
  await screenshot(driver, "sidebar.png");
});

test("the inbox cannot be deleted from its menu", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here");
  const { driver } = app;
  const menu = await openMenu(driver, "Inbox");
  const del = await menu.findElement(By.xpath(`.//button[contains(., "Delete")]`));
  assert.equal(await del.getAttribute("aria-disabled"), "true");
  assert.equal(await del.getAttribute("title"), "Inbox cannot be deleted");
  await del.click();
  assert.equal((await driver.findElements(By.css(".confirm-box"))).length, 0);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => (await driver.findElements(By.css(".folder-menu"))).length === 0);
});

// Names are typed in small letters: the driver's keyboard under Xvfb sends capitals without Shift.
test("a folder is created, renamed and deleted from the sidebar", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here");
  const { driver } = app;

  await driver.findElement(By.xpath(`//button[contains(., "New folder")]`)).click();
  const field = await driver.findElement(By.css('input[placeholder="Folder name"]'));
  await field.sendKeys("  projects  ", Key.ENTER);
  await toastShown(driver, "Folder projects created");
  await serverHas("projects");

  await driver.findElement(By.xpath(`//button[contains(., "New folder")]`)).click();
  await driver
    .findElement(By.css('input[placeholder="Folder name"]'))
    .sendKeys("projects/q3", Key.ENTER);
  await toastShown(driver, "Folder projects/q3 created");
  await serverHas("projects/q3");
  await waitFor(() => folderRow(driver, "q3"), 10000, "the new folder in the sidebar");

  // The rename keeps the parent: the server's delimiter is "/".
  const menu = await openMenu(driver, "q3");
  await screenshot(driver, "sidebar-folder-menu.png");
  await menu.findElement(By.xpath(`.//button[contains(., "Rename")]`)).click();
  const rename = await driver.findElement(By.css(".inline-name-input input"));
  assert.equal(await rename.getAttribute("value"), "q3");
  // The field shows the whole name selected, so typing replaces it.
  await rename.sendKeys("q4", Key.ENTER);
  await toastShown(driver, "Renamed to q4");
  await serverHas("projects/q4");
  await serverHas("projects/q3", false);
  await waitFor(() => folderRow(driver, "q4"), 10000, "the renamed folder in the sidebar");

  await (
    await openMenu(driver, "q4")
  )
    .findElement(By.xpath(`.//button[contains(., "Delete")]`))
    .click();
  const dialog = await driver.findElement(By.css(".confirm-box"));
  assert.equal(
    await dialog.findElement(By.css(".confirm-title")).getAttribute("textContent"),
    "Delete q4?",
  );
  assert.equal(
    await dialog.findElement(By.css(".confirm-body")).getAttribute("textContent"),
    'All messages inside "q4" will be removed. This cannot be undone.',
  );
  await dialog.findElement(By.xpath(`.//button[.="Delete"]`)).click();
  await toastShown(driver, "Deleted q4");
  await serverHas("projects/q4", false);
  await waitFor(
    async () => !(await sidebarState(driver)).folders.some(([l]) => l === "q4"),
    10000,
    "the deleted folder gone from the sidebar",
  );
  assert.equal((await driver.findElements(By.css(".confirm-box"))).length, 0);
  await screenshot(driver, "sidebar-after-delete.png");
  await driver.findElement(By.css('button[aria-label="Toggle sidebar"]')).click();
  await screenshot(driver, "sidebar-collapsed.png");
  const collapsed = await waitFor(async () => {
    const rows = await sql(driver, "SELECT value FROM settings WHERE key = 'sidebar_collapsed'");
    return rows[0]?.value === "1" && rows;
  });
  assert.deepEqual(collapsed, [{ value: "1" }]);
});

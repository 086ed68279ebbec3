// The conversation list in the real window against the test Dovecot: threads with their counts,
// new mail through IDLE, the row menu and the bulk bar reaching the server, a rule on new mail,
// and screenshots in light and dark theme.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { By } from "selenium-webdriver";

import { addAccount, reloadPage, sql } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, "..", "fixtures", "list");
const artifacts = join(here, "..", "artifacts");

let dovecot;
let app;

const fixture = (name) => join(fixtures, name);

before(async () => {
  dovecot = await startDovecot();
  if (!dovecot) return;
  process.env.SSL_CERT_FILE = dovecot.env.SSL_CERT_FILE;
  await dovecot.appendFile("INBOX", fixture("digest.eml"), ["\\Seen"]);
  await dovecot.appendFile("INBOX", fixture("statement.eml"), ["\\Seen"]);
  await dovecot.appendFile("INBOX", fixture("offsite-1.eml"), ["\\Seen"]);
  await dovecot.appendFile("INBOX", fixture("offsite-2.eml"));
  await dovecot.appendFile("INBOX", fixture("offsite-3.eml"));
  app = await startApp(process.env.OSTREL_E2E_EXE);
  await addAccount(app, dovecot);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
});

// What the list shows: one entry per row, in screen order.
async function rows() {
  return app.driver.executeScript(`
    return Array.from(document.querySelectorAll(".message-list .thread-row")).map((r) => ({
      id: Number(r.dataset.threadId),
      sender: r.querySelector(".thread-row-sender").textContent,
      subject: r.querySelector(".thread-row-subject-text").textContent,
      count: r.querySelector(".thread-row-count")?.textContent ?? null,
      unread: r.classList.contains("is-unread"),
      starred: r.querySelector(".thread-star").getAttribute("aria-pressed") === "true",
    }));`);
}

async function rowsWhen(pred, what) {
  return waitFor(
    async () => {
      const r = await rows();
      return pred(r) ? r : null;
    },
    20000,
    what,
  );
}

const subtitle = () =>
  app.driver.executeScript(
    'return document.querySelector(".message-list .list-subtitle").textContent;',
  );

async function rowElement(subject) {
  const list = await rows();
  const row = list.find((r) => r.subject === subject);
  assert.ok(row, `a row for ${subject}`);
  return app.driver.findElement(
    By.css(`.thread-row[data-thread-id="${row.id}"]`),
  );
}

// The menu fades in, and a fading element has no visible text yet: wait for the item.
async function menuItem(subject, label) {
  await app.driver
    .actions()
    .contextClick(await rowElement(subject))
    .perform();
  return waitFor(
    async () => {
      const menu = await app.driver.findElement(
        By.css('[role="menu"].thread-menu'),
      );
      const items = await menu.findElements(By.css('[role="menuitem"]'));
      for (const item of items) if ((await item.getText()) === label) return item;
      return null;
    },
    5000,
    `the menu item ${label}`,
  );
}

const serverFlags = async (folder, subject) =>
  (await dovecot.messages(folder))
    .filter((m) => m.subject === subject)
    .map((m) => m.flags);

test("the list shows the inbox threads with their counts", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  const list = await rowsWhen((r) => r.length === 3, "three conversations");
  assert.deepEqual(
    list.map(({ sender, subject, count, unread }) => ({
      sender,
      subject,
      count,
      unread,
    })),
    [
      {
        sender: "Ines Marlow",
        subject: "Re: Quarterly planning offsite",
        count: "3",
        unread: true,
      },
      {
        sender: "Kestrel Utilities Billing",
        subject: "Your December statement",
        count: null,
        unread: false,
      },
      {
        sender: "The Tideway Digest",
        subject: "This week on the river: ferries, festivals and a new pier",
        count: null,
        unread: false,
      },
    ],
  );
  for (const theme of ["light", "dark"]) {
    await app.driver.executeScript(
      `document.documentElement.classList.remove("dark", "black");
       if (arguments[0] !== "light") document.documentElement.classList.add(arguments[0]);`,
      theme,
    );
    await new Promise((r) => setTimeout(r, 400));
    writeFileSync(
      join(artifacts, `list-${theme}.png`),
      await app.driver.takeScreenshot(),
      "base64",
    );
  }
  await app.driver.executeScript(
    'document.documentElement.classList.remove("dark", "black");',
  );
  assert.equal(await subtitle(), "3 conversations · 1 unread");
  const counts = await app.driver.executeScript(`
    return Array.from(document.querySelectorAll('.category-tabs [role="tab"]')).map((tab) =>
      [tab.textContent, tab.getAttribute("aria-selected")]);`);
  assert.deepEqual(counts, [
    ["All", "true"],
    ["Unread", "false"],
    ["People1", "false"],
    ["Newsletters", "false"],
    ["Notifications", "false"],
  ]);
});

test("a message appended by another client shows up through IDLE without a reload", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  await app.driver.executeScript("window.__listNotReloaded = true;");
  // The watcher connects and enters IDLE in the background after the folder opened.
  await new Promise((r) => setTimeout(r, 2000));
  await dovecot.appendFile("INBOX", fixture("fresh.eml"));
  const list = await rowsWhen(
    (r) => r.some((x) => x.subject === "Photos from Saturday"),
    "the new row",
  );
  assert.deepEqual(list[0], { ...list[0], sender: "Ada Quill", unread: true });
  assert.equal(
    await app.driver.executeScript("return window.__listNotReloaded === true;"),
    true,
  );
});

test("starring and archiving from the row menu reach the server", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  await (await menuItem("Your December statement", "Star")).click();
  await waitFor(
    async () =>
      (await serverFlags("INBOX", "Your December statement"))[0]?.includes(
        "\\Flagged",
      ),
    15000,
    "\\Flagged on the server",
  );
  // Starred, it moves to the pinned section at the top.
  const list = await rowsWhen(
    (r) => r[0]?.subject === "Your December statement" && r[0].starred,
    "pinned",
  );
  assert.equal(list[0].starred, true);

  await (await menuItem("Your December statement", "Archive")).click();
  await rowsWhen(
    (r) => !r.some((x) => x.subject === "Your December statement"),
    "the row gone",
  );
  // The account's archive is its folder marked \\All or \\Archive, whichever is listed first.
  const archived = async () =>
    (await serverFlags("All", "Your December statement")).length +
    (await serverFlags("Archive", "Your December statement")).length;
  await waitFor(
    async () => (await archived()) === 1,
    15000,
    "the message in the archive",
  );
  assert.deepEqual(await serverFlags("INBOX", "Your December statement"), []);
});

test("the bulk bar moves the selected conversations to Trash", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  // The toasts of the last test float over the bar's place.
  await waitFor(
    async () => (await app.driver.findElements(By.css(".toast"))).length === 0,
    10000,
    "no toast",
  );
  for (const subject of [
    "Photos from Saturday",
    "This week on the river: ferries, festivals and a new pier",
  ]) {
    await (
      await rowElement(subject)
    )
      .findElement(By.css('[role="checkbox"]'))
      .click();
  }
  const bar = await app.driver.findElement(
    By.css('[role="toolbar"][aria-label="Bulk actions"]'),
  );
  await waitFor(
    async () => /2 selected/.test(await bar.getText()),
    5000,
    "the bar showing 2 selected",
  );
  await new Promise((r) => setTimeout(r, 500));
  writeFileSync(
    join(artifacts, "list-bulk-light.png"),
    await app.driver.takeScreenshot(),
    "base64",
  );
  await bar.findElement(By.css('[aria-label="Trash"]')).click();
  await rowsWhen((r) => r.length === 1, "one conversation left");
  await waitFor(
    async () => (await dovecot.messages("Trash")).length === 2,
    15000,
    "two messages in Trash",
  );
  assert.equal((await app.driver.findElements(By.css(".bulk-bar"))).length, 0);
});

test("a rule marking a sender's mail read applies to new mail", async (t) => {
  if (!dovecot) return t.skip("Dovecot cannot run here (needs root)");
  await sql(
    app.driver,
    "INSERT INTO rules (account_id, name, enabled, sort_order, conditions_json, actions_json) " +
      "VALUES (NULL, 'Build mail is read', 1, 0, $1, $2)",
    [
      JSON.stringify([
        { field: "from", op: "contains", value: "monitor@ci.fernmoor.test" },
      ]),
      JSON.stringify([{ type: "mark_read" }]),
    ],
  );
  await reloadPage(app);
  await rowsWhen((r) => r.length === 1, "the list after the reload");
  await new Promise((r) => setTimeout(r, 2000));
  await dovecot.appendFile("INBOX", fixture("monitor.eml"));
  await waitFor(
    async () =>
      (await serverFlags("INBOX", "Nightly build passed"))[0]?.includes(
        "\\Seen",
      ),
    20000,
    "\\Seen on the rule's message",
  );
  // The other unread conversation is untouched.
  assert.ok(
    !(await serverFlags("INBOX", "Re: Quarterly planning offsite"))
      .flat()
      .includes("\\Seen"),
  );
});

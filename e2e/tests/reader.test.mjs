// Reading mail in the real window against the test Dovecot: a newsletter whose remote images
// point at a loopback server of this test and whose one-click unsubscribe points at a loopback
// HTTPS server, a message with attachments saved through the (scripted) save dialog, and a
// message in Latin-1. Screenshots of the newsletter in the light and dark themes go to
// e2e/artifacts/.
import assert from "node:assert/strict";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer as createHttpsServer } from "node:https";
import { createServer as createTcpServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { By } from "selenium-webdriver";

import { addAccount, reloadPage, sql } from "../accounts.mjs";
import { startDovecot } from "../dovecot.mjs";
import { pageCall, startApp, waitFor } from "../harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, "..", "fixtures", "reader");
const artifacts = join(here, "..", "artifacts");

const NEWSLETTER = "Harbour Weekly: the autumn issue";
const ATTACHMENTS = "Q3 report and the signed form";
const LATIN1 = "Grüße aus Köln";

let dovecot;
let app;
let work;
let imageServer;
let unsubscribeServer;
// Every connection the web view opened to the image server: a fetch of a remote image.
let imageConnections = 0;
const unsubscribeRequests = [];

function listen(server) {
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => resolve(server.address().port)),
  );
}

// The web view trusts only the system's roots, so its image fetches end in a failed handshake;
// the connection itself is the request that must not happen while images are blocked.
async function startImageServer() {
  imageServer = createTcpServer((socket) => {
    imageConnections++;
    socket.on("error", () => {});
    socket.end();
  });
  return listen(imageServer);
}

// The core trusts the test CA through SSL_CERT_FILE; Dovecot's server certificate (made for
// localhost and 127.0.0.1) lies beside that bundle.
async function startUnsubscribeServer(bundle) {
  const dir = dirname(bundle);
  unsubscribeServer = createHttpsServer(
    { cert: readFileSync(join(dir, "server.pem")), key: readFileSync(join(dir, "server.key")) },
    (req, res) => {
      let body = "";
      req.on("data", (chunk) => (body += chunk));
      req.on("end", () => {
        unsubscribeRequests.push({
          method: req.method,
          url: req.url,
          contentType: req.headers["content-type"],
          body,
        });
        res.writeHead(200, { "Content-Type": "text/plain" });
        res.end("unsubscribed");
      });
    },
  );
  return listen(unsubscribeServer);
}

// The fixture with the test's ports filled in and CRLF line ends, as a file to append.
function filledFixture(name, ports) {
  const text = readFileSync(join(fixtures, name), "latin1")
    .replaceAll("@IMAGE_PORT@", String(ports.image))
    .replaceAll("@UNSUB_PORT@", String(ports.unsubscribe))
    .replace(/\r?\n/g, "\r\n");
  const path = join(work, name);
  writeFileSync(path, text, "latin1");
  return path;
}

// The program's folder, with a stand-in browser as the desktop's handler of web links: it only
// writes down the URLs it is handed.
function appFolderWithBrowser() {
  const dir = join(work, "app");
  const browser = join(work, "browser.sh");
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${join(work, "opened.txt")}'\n`);
  chmodSync(browser, 0o755);
  mkdirSync(join(dir, "xdg-data", "applications"), { recursive: true });
  mkdirSync(join(dir, "xdg-config"), { recursive: true });
  writeFileSync(
    join(dir, "xdg-data", "applications", "ostrel-test-browser.desktop"),
    "[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n" +
      `Exec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    join(dir, "xdg-config", "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=ostrel-test-browser.desktop\n" +
      "x-scheme-handler/https=ostrel-test-browser.desktop\n",
  );
  return dir;
}

const openedUrls = () =>
  existsSync(join(work, "opened.txt"))
    ? readFileSync(join(work, "opened.txt"), "utf8").split("\n").filter(Boolean)
    : [];

function setDialogAnswers(answers) {
  writeFileSync(join(work, "dialog.json"), JSON.stringify(answers));
}

before(async () => {
  dovecot = await startDovecot();
  if (!dovecot) return;
  work = mkdtempSync(join(tmpdir(), "ostrel-reader-"));
  const ports = {
    image: await startImageServer(),
    unsubscribe: await startUnsubscribeServer(dovecot.env.SSL_CERT_FILE),
  };
  for (const name of ["latin1.eml", "attachments.eml", "newsletter.eml"])
    await dovecot.appendFile("INBOX", filledFixture(name, ports));
  setDialogAnswers({});
  app = await startApp(process.env.OSTREL_E2E_EXE, {
    dir: appFolderWithBrowser(),
    env: {
      SSL_CERT_FILE: dovecot.env.SSL_CERT_FILE,
      OSTREL_TEST_DIALOG_ANSWERS: join(work, "dialog.json"),
    },
  });
  await addAccount(app, dovecot);
  // Start from stored folders, as after any later start, so the inbox is a row of the store.
  await waitFor(
    async () => (await sql(app.driver, "SELECT id FROM folders WHERE path = 'INBOX'")).length > 0,
    20000,
    "the listed folders in the store",
  );
  await reloadPage(app);
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await app?.stop();
  await dovecot?.stop();
  imageServer?.close();
  unsubscribeServer?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

const skipWithoutDovecot = (t) => !dovecot && t.skip("Dovecot cannot run here (needs root)");

async function openConversation(subject) {
  const row = await waitFor(
    async () => {
      const rows = await app.driver.findElements(
        By.xpath(`//*[contains(@class, "thread-row")][contains(., "${subject}")]`),
      );
      return rows[0] ?? null;
    },
    30000,
    `the list row of "${subject}"`,
  );
  await row.click();
  await waitFor(
    async () =>
      app.driver.executeScript(
        "const h = document.querySelector('.reader-subject'); return h && h.textContent === arguments[0];",
        subject,
      ),
    10000,
    `the reading pane showing "${subject}"`,
  );
}

// The text of the mail frame's body, once it holds the given text.
async function frameText(contains) {
  return waitFor(
    async () => {
      const text = await app.driver.executeScript(
        "const f = document.querySelector('iframe[title=\"Email content\"]');" +
          "return f && f.contentDocument && f.contentDocument.body ? f.contentDocument.body.textContent : null;",
      );
      return text && text.includes(contains) ? text : null;
    },
    20000,
    `the mail frame showing "${contains}"`,
  );
}

const frameQuery = (script) =>
  app.driver.executeScript(
    `const doc = document.querySelector('iframe[title="Email content"]').contentDocument; ${script}`,
  );

async function clickText(text) {
  const el = await app.driver.findElement(By.xpath(`//button[normalize-space(.) = "${text}"]`));
  await el.click();
}

async function screenshot(name) {
  // Let fonts and the frame settle before the picture.
  await new Promise((r) => setTimeout(r, 600));
  writeFileSync(join(artifacts, name), await app.driver.takeScreenshot(), "base64");
}

test("a newsletter opens sanitized in the frame, with its remote images blocked", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await openConversation(NEWSLETTER);
  await frameText("The autumn issue");

  const frame = await frameQuery(
    "return { sandbox: doc.defaultView.frameElement.getAttribute('sandbox'), " +
      "html: doc.body.innerHTML, title: doc.title, " +
      "banner: !!doc.querySelector('img[alt=\"Harbour at dusk\"]') };",
  );
  assert.equal(frame.sandbox, "allow-same-origin allow-popups");
  assert.equal(frame.banner, true, "an image with alt text stays, without its source");
  assert.doesNotMatch(frame.html, /localhost:\d+/, "no remote reference is left");
  assert.doesNotMatch(frame.html, /<script|onerror|onclick|onload|javascript:/i);

  // Clicks inside the mail run nothing of it either.
  await frameQuery(
    "for (const el of doc.querySelectorAll('p, a')) el.dispatchEvent(new MouseEvent('click', " +
      "{ bubbles: true, cancelable: true }));",
  );
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await app.driver.executeScript("return window.__mailScriptRan ?? null;"), null);
  assert.equal(imageConnections, 0, "no remote image was requested while blocked");

  const bannerText = await app.driver.executeScript(
    "return document.querySelector('.images-banner .reader-strip-text')?.textContent;",
  );
  assert.equal(bannerText, "2 images blocked to prevent tracking pixels.");
  await screenshot("reader-newsletter-light.png");
});

test("a web link in the mail opens in the browser; other links do nothing", async (t) => {
  if (skipWithoutDovecot(t)) return;
  const frame = await app.driver.findElement(By.css('iframe[title="Email content"]'));
  await app.driver.switchTo().frame(frame);
  await app.driver.findElement(By.linkText("Read more on our site")).click();
  await app.driver.findElement(By.linkText("A script link")).click();
  await app.driver.switchTo().defaultContent();
  await waitFor(async () => openedUrls().length > 0, 10000, "the browser to be handed the link");
  await new Promise((r) => setTimeout(r, 1000));
  assert.deepEqual(openedUrls(), ["https://harbour.test/ferry"]);
  assert.equal(await app.driver.executeScript("return window.__mailScriptRan ?? null;"), null);
  assert.equal(await app.driver.executeScript("return location.href;"), "ostrel://app/index.html");
});

test("Load images fetches the remote images of that message", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await clickText("Load images");
  await waitFor(
    async () => (await app.driver.findElements(By.css(".images-banner"))).length === 0,
    5000,
    "the banner to go",
  );
  const sources = await waitFor(
    () =>
      frameQuery(
        "return Array.from(doc.querySelectorAll('img')).map((i) => i.getAttribute('src'));",
      ),
    5000,
    "the frame rebuilt",
  );
  assert.ok(
    sources.some((s) => /\/open\.gif/.test(s ?? "")),
    JSON.stringify(sources),
  );
  await waitFor(async () => imageConnections > 0, 10000, "a request to the image server");
});

test("the one-click unsubscribe reaches the list's server", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await clickText("Unsubscribe");
  await waitFor(async () => unsubscribeRequests.length > 0, 20000, "the unsubscribe request");
  assert.deepEqual(unsubscribeRequests, [
    {
      method: "POST",
      url: "/unsubscribe?list=weekly&id=4711",
      contentType: "application/x-www-form-urlencoded",
      body: "List-Unsubscribe=One-Click",
    },
  ]);
  await waitFor(
    async () =>
      (
        await app.driver.executeScript(
          "return document.querySelector('.unsubscribe-banner')?.textContent ?? '';",
        )
      ).includes("You're unsubscribed from Harbour Weekly."),
    5000,
    "the banner's unsubscribed text",
  );
});

test("in the dark theme the mail's colours are adapted to stay readable", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await sql(
    app.driver,
    "INSERT INTO settings (key, value, updated_at) VALUES ('theme', 'dark', unixepoch()) " +
      "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
  );
  await reloadPage(app);
  await openConversation(NEWSLETTER);
  await frameText("The autumn issue");
  const colours = await frameQuery(
    "const c = (sel) => getComputedStyle(doc.querySelector(sel)).color;" +
      "return { body: getComputedStyle(doc.body).backgroundColor, div: c('div'), " +
      "card: c('table td') };",
  );
  // The mail's black on the dark background is lightened; its black on its own white stays.
  assert.equal(colours.body, "rgb(14, 15, 17)");
  assert.equal(colours.div, "rgb(125, 125, 125)");
  assert.equal(colours.card, "rgb(0, 0, 0)");
  await screenshot("reader-newsletter-dark.png");
});

test("an attachment saved through the dialog is byte-identical", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await openConversation(ATTACHMENTS);
  await frameText("attached are the Q3 report");
  const target = join(work, "saved-report.pdf");
  setDialogAnswers({ save: target });
  await app.driver.findElement(By.css('button[title="Download Q3 report.pdf"]')).click();
  await waitFor(async () => existsSync(target), 20000, "the saved attachment");
  await waitFor(
    async () =>
      (await app.driver.findElements(By.css('button[title="Download Q3 report.pdf"]:disabled')))
        .length === 0,
    10000,
    "the save to end",
  );
  assert.deepEqual(readFileSync(target), readFileSync(join(fixtures, "report.bin")));

  // A name with a path in the mail is offered as a plain file name.
  const form = join(work, "form.txt");
  setDialogAnswers({ save: form });
  await app.driver
    .findElement(By.css('button[title="Download ../../.config/autostart/form.txt"]'))
    .click();
  await waitFor(async () => existsSync(form), 20000, "the saved form");
  const logs = await pageCall(app.driver, "get_logs_dir");
  const log = await waitFor(
    async () => {
      const text = readdirSync(logs.value)
        .map((f) => readFileSync(join(logs.value, f), "utf8"))
        .join("\n");
      return text.includes("form.txt") ? text : null;
    },
    5000,
    "the dialog request in the log",
  );
  assert.match(log, /"defaultPath":"\.\._\.\._\.config_autostart_form\.txt"/);
});

test("a Latin-1 message is shown with its characters intact", async (t) => {
  if (skipWithoutDovecot(t)) return;
  await openConversation(LATIN1);
  const text = await frameText("Straßenfest");
  assert.match(text, /viele Grüße aus Köln! Das Straßenfest ist am Samstag\./);
});

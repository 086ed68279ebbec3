// Opening a folder of 10,000 cached messages in the conversation list and moving the selection
// through it, in the real window: time from making the folder active (what the sidebar's click
// does) to its rows on screen, and the work per selection step. The same for a list holding
// 10,000 conversations at once. Prints medians and the largest values; targets: 300 ms to open,
// 16 ms (one frame) per step.
//   dbus-run-session -- node bench/list_open.mjs [PATH-TO-AUTOMATION-BUILD] [RUNS]
import { join, resolve } from "node:path";

import { startApp } from "../e2e/harness.mjs";
import { pageBundle, root } from "./page_bundle.mjs";

const exe = resolve(process.argv[2] ?? join(root, "build-automation/ostrel"));
const runs = Number(process.argv[3] ?? 5);
const N = 10000;
const STEPS = 60;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs) =>
  `median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

const app = await startApp(exe);
try {
  const { driver } = app;
  await driver.manage().setTimeouts({ script: 600000 });
  await driver.executeScript(await pageBundle("list_open_page.ts"));
  const call = (body, ...args) =>
    driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (${body})(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ error: String(e) }));`,
      ...args,
    );
  const checked = (r) => {
    if (r && r.error) throw new Error(r.error);
    return r;
  };
  checked(await call("(n) => window.__listSetup(n)", N));

  const opens = [];
  for (let r = 0; r < runs; r++) {
    opens.push(checked(await call("(f) => window.__listOpen(f)", 902)));
    checked(await call("(f) => window.__listOpen(f)", 901));
  }
  const parts = [];
  for (let r = 0; r < runs; r++)
    parts.push(checked(await call("(f) => window.__listParts(f)", 902)));
  checked(await call("(f) => window.__listOpen(f)", 902));
  const openSteps = checked(await call("(s) => window.__listSteps(s)", STEPS));

  // Building every row of so long a list takes long in the web view; one run says enough.
  const big = [checked(await call("(n) => window.__listShowThreads(n)", N))];
  const bigSteps = checked(await call("(s) => window.__listSteps(s)", STEPS));

  console.log(
    `folder of ${N} cached messages, opened ${runs} times (${opens[0].rows} rows shown):`,
  );
  console.log(
    `  click to rows in the page:   ${fmt(opens.map((o) => o.shownMs))}`,
  );
  console.log(
    `  click to rows painted:       ${fmt(opens.map((o) => o.paintedMs))}  (target 300 ms)`,
  );
  console.log(
    `  of which the cache read:     ${fmt(parts.map((p) => p.readMs))}`,
  );
  console.log(
    `  and the threading:           ${fmt(parts.map((p) => p.threadMs))}`,
  );
  console.log(
    `  selection step, work:        ${fmt(openSteps.workMs)}  (target 16 ms)`,
  );
  console.log(`  selection step, to frame:    ${fmt(openSteps.frameMs)}`);
  console.log(
    `list of ${N} conversations at once (${big[0].rows} rows first):`,
  );
  console.log(
    `  first rows committed:        ${fmt(big.map((o) => o.committedMs))}`,
  );
  console.log(
    `  and laid out:                ${fmt(big.map((o) => o.laidOutMs))}`,
  );
  console.log(
    `  to rows in the page:         ${fmt(big.map((o) => o.shownMs))}`,
  );
  console.log(
    `  to rows painted:             ${fmt(big.map((o) => o.paintedMs))}`,
  );
  console.log(
    `  to every row in the page:    ${fmt(big.map((o) => o.completeMs))}`,
  );
  console.log(`  selection step, work:        ${fmt(bigSteps.workMs)}`);
  console.log(`  selection step, to frame:    ${fmt(bigSteps.frameMs)}`);
} finally {
  await app.stop();
}

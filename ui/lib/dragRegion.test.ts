// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { shouldStartDrag } from "./dragRegion";

document.body.innerHTML = `
  <header class="drag-region" id="bar">
    <span id="name">Ostrel</span>
    <div class="no-drag"><button id="close">x</button></div>
  </header>
  <div class="no-drag"><div class="drag-region"><i id="inner"></i></div></div>
  <main id="outside"></main>`;

const at = (id: string) => document.getElementById(id);

describe("drag regions", () => {
  it.each([
    ["the bar itself", "bar", 0, 1, true],
    ["the product name", "name", 0, 1, true],
    ["a window button", "close", 0, 1, false],
    ["a drag region inside a no-drag element", "inner", 0, 1, true],
    ["outside any region", "outside", 0, 1, false],
    ["the secondary button", "name", 2, 1, false],
    ["the second press of a double-click", "name", 0, 2, false],
  ])("a press on %s starts a move: %s", (_what, id, button, detail, expected) => {
    expect(shouldStartDrag({ target: at(id), button, detail })).toBe(expected);
  });
});

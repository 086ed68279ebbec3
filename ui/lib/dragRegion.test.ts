// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { armsDrag, installDragRegions } from "./dragRegion";

document.body.innerHTML = `
  <header class="drag-region" id="bar">
    <span id="name">Ostrel</span>
    <div class="no-drag"><button id="close">x</button></div>
  </header>
  <div class="no-drag"><div class="drag-region"><i id="inner"></i></div></div>
  <main id="outside"></main>`;

const at = (id: string) => document.getElementById(id) as HTMLElement;

describe("drag regions", () => {
  it.each([
    ["the bar itself", "bar", 0, 1, true],
    ["the product name", "name", 0, 1, true],
    ["a window button", "close", 0, 1, false],
    ["a drag region inside a no-drag element", "inner", 0, 1, true],
    ["outside any region", "outside", 0, 1, false],
    ["the secondary button", "name", 2, 1, false],
    ["the second press of a double-click", "name", 0, 2, false],
  ])("a press on %s arms a move: %s", (_what, id, button, detail, expected) => {
    expect(armsDrag({ target: at(id), button, detail })).toBe(expected);
  });

  describe("installed", () => {
    let uninstall = () => {};
    afterEach(() => uninstall());

    function install() {
      const startDragging = vi.fn(async () => null);
      uninstall = installDragRegions(document, startDragging);
      return startDragging;
    }
    const mouse = (type: string, id: string, x: number, buttons: number) =>
      at(id).dispatchEvent(
        new MouseEvent(type, { bubbles: true, button: 0, buttons, detail: 1, screenX: x }),
      );

    it("starts one move once a pressed pointer moves, not on the press", () => {
      const startDragging = install();
      mouse("mousedown", "name", 100, 1);
      mouse("mousemove", "name", 101, 1);
      expect(startDragging).not.toHaveBeenCalled();
      mouse("mousemove", "name", 110, 1);
      mouse("mousemove", "name", 130, 1);
      expect(startDragging).toHaveBeenCalledTimes(1);
    });

    it("leaves a click a click, and ignores presses outside the region", () => {
      const startDragging = install();
      mouse("mousedown", "name", 100, 1);
      mouse("mouseup", "name", 100, 0);
      mouse("mousemove", "name", 150, 0);
      mouse("mousedown", "close", 100, 1);
      mouse("mousemove", "close", 150, 1);
      expect(startDragging).not.toHaveBeenCalled();
    });
  });
});

/*
 * Stands in for the shell's main window in tests. Each action is appended by name to calls, and
 * show, hide, minimize and maximize also flip the matching flag so later queries see the change.
 * Geometry, monitors, title and scale are fixed values, so tests can assert on exact numbers. A
 * test drives the core and then inspects calls, icons and the flags directly.
 */
#pragma once
// A main window that records what the core asks of it.

#include <string>
#include <vector>

#include "shell/window.hpp"

namespace ostrel::shell {

struct FakeWindow final : Window {
  // Recorded in order; set_title, set_size and set_position append their arguments, e.g. "set_size
  // 800x600".
  std::vector<std::string> calls;
  std::vector<Icon> icons;
  // Starts minimized, hidden and not maximized.
  bool maximized = false, minimized = true, visible = false;

  std::string label() const override { return "main"; }
  void show() override { calls.push_back("show"), visible = true; }
  void hide() override { calls.push_back("hide"), visible = false; }
  void close() override { calls.push_back("close"); }
  void set_focus() override { calls.push_back("set_focus"); }
  void minimize() override { calls.push_back("minimize"), minimized = true; }
  void unminimize() override { calls.push_back("unminimize"), minimized = false; }
  void maximize() override { calls.push_back("maximize"), maximized = true; }
  void unmaximize() override { calls.push_back("unmaximize"), maximized = false; }
  // Goes through maximize or unmaximize, so calls records those names rather than a toggle entry.
  void toggle_maximize() override { maximized ? unmaximize() : maximize(); }
  bool is_maximized() const override { return maximized; }
  bool is_minimized() const override { return minimized; }
  bool is_visible() const override { return visible; }
  // Focus and fullscreen are always reported false, and nothing here sets them.
  bool is_focused() const override { return false; }
  bool is_fullscreen() const override { return false; }
  void start_dragging() override { calls.push_back("start_dragging"); }
  void set_title(const std::string& t) override { calls.push_back("set_title " + t); }
  std::string title() const override { return "Ostrel"; }
  void set_size(Size s) override {
    calls.push_back("set_size " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  void set_position(Position p) override {
    calls.push_back("set_position " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void center() override { calls.push_back("center"); }
  // Inner and outer size and position are equal, so no window frame is modelled.
  Size inner_size() const override { return {1280, 840}; }
  Size outer_size() const override { return {1280, 840}; }
  Position inner_position() const override { return {10, 20}; }
  Position outer_position() const override { return {10, 20}; }
  double scale_factor() const override { return 1.0; }
  std::vector<Monitor> available_monitors() const override {
    return {{"left", 0, 0, 1920, 1080, 1.0}, {"right", 1920, 0, 2560, 1440, 2.0}};
  }
  // Current and primary both return the first of the two monitors, "left" at scale 1.0.
  Monitor current_monitor() const override { return available_monitors()[0]; }
  Monitor primary_monitor() const override { return available_monitors()[0]; }
  Position cursor_position() const override { return {5, 5}; }
  // Icons are kept in icons rather than in calls.
  void set_icon(const Icon& icon) override { icons.push_back(icon); }
};

}  // namespace ostrel::shell

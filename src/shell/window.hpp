#pragma once
// The main window as the core sees it. The platform layer implements it; every call is made
// on the UI thread. Sizes and positions are physical pixels.

#include <string>
#include <vector>

#include "shell/app_context.hpp"

namespace ostrel::shell {

struct Monitor {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // physical pixels
  double scale_factor = 1.0;
};

struct Size {
  int width = 0, height = 0;
};
struct Position {
  int x = 0, y = 0;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Destroys the window without a close request to the page.
  virtual void close() = 0;
  virtual void set_focus() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void start_dragging() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;

  virtual void set_size(Size size) = 0;
  virtual void set_position(Position position) = 0;
  // Centres the window on the work area of its monitor.
  virtual void center() = 0;
  virtual Size inner_size() const = 0;
  virtual Size outer_size() const = 0;
  virtual Position inner_position() const = 0;
  virtual Position outer_position() const = 0;
  virtual double scale_factor() const = 0;
  virtual std::vector<Monitor> available_monitors() const = 0;
  // The monitor that holds the window, or the primary one when that is unknown.
  virtual Monitor current_monitor() const = 0;
  virtual Monitor primary_monitor() const = 0;
  virtual Position cursor_position() const = 0;

  virtual void set_icon(const Icon& icon) = 0;
};

}  // namespace ostrel::shell

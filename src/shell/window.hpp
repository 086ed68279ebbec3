#pragma once
// The main window as the core sees it. The platform layer implements it; every call is made
// on the UI thread.

#include <string>

namespace ostrel::shell {

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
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
  virtual void start_dragging() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() const = 0;
};

}  // namespace ostrel::shell

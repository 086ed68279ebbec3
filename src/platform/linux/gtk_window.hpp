#pragma once
// The main window on GTK.

#include <gtk/gtk.h>

#include "shell/window.hpp"

namespace ostrel::platform {

class GtkMainWindow final : public shell::Window {
 public:
  explicit GtkMainWindow(GtkWindow* window) : window_(window) {}

  std::string label() const override { return "main"; }
  void show() override;
  void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void close() override { gtk_window_close(window_); }
  void set_focus() override { gtk_window_present(window_); }
  void minimize() override { gtk_window_iconify(window_); }
  void unminimize() override { gtk_window_deiconify(window_); }
  void maximize() override { gtk_window_maximize(window_); }
  void unmaximize() override { gtk_window_unmaximize(window_); }
  void toggle_maximize() override;
  bool is_maximized() const override { return gtk_window_is_maximized(window_); }
  bool is_minimized() const override;
  bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
  void start_dragging() override;
  void set_title(const std::string& title) override {
    gtk_window_set_title(window_, title.c_str());
  }
  std::string title() const override;

  GtkWindow* gtk() const { return window_; }

 private:
  GtkWindow* window_;
};

}  // namespace ostrel::platform

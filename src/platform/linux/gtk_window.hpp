/*
 * Declares GtkMainWindow, the shell::Window for the GTK main window, plus two GDK helpers it and
 * the shell use. It borrows the GtkWindow and view widget it is given and owns none of them; its
 * lifetime is tied to the window's destroy signal in the shell. Its state is the pause flag for
 * page-requested closes, the edge cursor flag and the last reported geometry that keeps moved and
 * resized events from repeating.
 */
#pragma once
// The main window on GTK: the window operations, its moved, resized and close-requested
// events, and resizing from the edges of the undecorated window.

#include <functional>

#include <gtk/gtk.h>

#include "lib/app_state.hpp"
#include "shell/window.hpp"

namespace ostrel::platform {

class GtkMainWindow final : public shell::Window {
 public:
  // `view` is the widget that fills the window and receives the pointer.
  GtkMainWindow(GtkWindow* window, GtkWidget* view, AppState& state);
  ~GtkMainWindow() override;

  // The shell passes the same "main" label when it forwards page calls.
  std::string label() const override { return "main"; }
  void show() override;
  void hide() override { gtk_widget_hide(GTK_WIDGET(window_)); }
  void close() override;
  void set_focus() override { gtk_window_present(window_); }
  void minimize() override { gtk_window_iconify(window_); }
  void unminimize() override { gtk_window_deiconify(window_); }
  void maximize() override { gtk_window_maximize(window_); }
  void unmaximize() override { gtk_window_unmaximize(window_); }
  void toggle_maximize() override;
  bool is_maximized() const override { return gtk_window_is_maximized(window_); }
  bool is_minimized() const override;
  bool is_visible() const override { return gtk_widget_get_visible(GTK_WIDGET(window_)); }
  bool is_focused() const override { return gtk_window_is_active(window_); }
  bool is_fullscreen() const override;
  void start_dragging() override;
  void set_title(const std::string& title) override {
    gtk_window_set_title(window_, title.c_str());
  }
  std::string title() const override;

  void set_size(shell::Size size) override;
  void set_position(shell::Position position) override;
  void center() override;
  shell::Size inner_size() const override;
  // Outer size is reported as the inner size.
  shell::Size outer_size() const override { return inner_size(); }
  shell::Position inner_position() const override;
  shell::Position outer_position() const override;
  double scale_factor() const override;
  std::vector<shell::Monitor> available_monitors() const override;
  shell::Monitor current_monitor() const override;
  shell::Monitor primary_monitor() const override;
  shell::Position cursor_position() const override;
  void set_icon(const shell::Icon& icon) override;

  GtkWindow* gtk() const { return window_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* e, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* e, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEventButton* e, gpointer self);
  bool edge_at(double x, double y, GdkWindowEdge& edge) const;

  GtkWindow* window_;
  GtkWidget* view_;
  AppState& state_;
  // Set by close so the next delete event bypasses the page.
  bool closing_ = false;
  // True while a resize cursor is set on the view, so it is reset only once.
  bool edge_cursor_ = false;
  // Last geometry sent, in physical pixels; the sentinels force the first configure event to emit
  // both events.
  int last_x_ = INT32_MIN, last_y_ = INT32_MIN, last_w_ = -1, last_h_ = -1;
  // Ids in connection order: the window's two handlers, then the view's two.
  std::vector<gulong> handlers_;
};

// The monitor's geometry in physical pixels.
shell::Monitor monitor_info(GdkMonitor* monitor);
GdkPixbuf* pixbuf_from_icon(const shell::Icon& icon);

}  // namespace ostrel::platform

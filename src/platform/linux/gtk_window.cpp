#include "platform/linux/gtk_window.hpp"

namespace ostrel::platform {

void GtkMainWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void GtkMainWindow::toggle_maximize() {
  if (is_maximized()) {
    unmaximize();
  } else {
    maximize();
  }
}

bool GtkMainWindow::is_minimized() const {
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
  return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED);
}

void GtkMainWindow::start_dragging() {
  // The page asks after its own mousedown, so there is no current GTK event: start the move
  // from where the pointer is now.
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

std::string GtkMainWindow::title() const {
  const char* t = gtk_window_get_title(window_);
  return t ? t : "";
}

}  // namespace ostrel::platform

/*
 * Implements the shell's window operations on a GtkWindow holding the web view, converting between
 * GTK logical pixels and the physical pixels the core uses by multiplying or dividing by the
 * integer scale factor. The constructor connects delete, configure, motion and button handlers
 * whose ids are kept in order so the destructor can disconnect them. Configure events turn into
 * moved and resized events sent through AppState; delete events go to the page when it listens.
 * Motion and button handlers share edge_at to give the undecorated window resize cursors and
 * resize drags along a thin border.
 */
#include "platform/linux/gtk_window.hpp"

#include <cmath>

#include "shell/event_registry.hpp"

namespace ostrel::platform {

namespace {

// At scale 2 this band is 12 physical pixels.
constexpr int kResizeBorder = 6;  // logical pixels at each edge that resize the window

}  // namespace

shell::Monitor monitor_info(GdkMonitor* monitor) {
  shell::Monitor m;
  // A null monitor yields a default Monitor.
  if (!monitor) return m;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  m.name = model ? model : "";
  // GDK gives logical geometry; a 1920x1080 monitor at scale 2 comes out as 3840x2160.
  m.x = r.x * scale;
  m.y = r.y * scale;
  m.width = r.width * scale;
  m.height = r.height * scale;
  m.scale_factor = scale;
  return m;
}

GdkPixbuf* pixbuf_from_icon(const shell::Icon& icon) {
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference, so the bytes can be
  // released here; rows are width*4 bytes of 8-bit RGBA with alpha, and the caller owns the
  // result.
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pix = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                             icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pix;
}

GtkMainWindow::GtkMainWindow(GtkWindow* window, GtkWidget* view, AppState& state)
    : window_(window), view_(view), state_(state) {
  handlers_.push_back(g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this));
  handlers_.push_back(g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this));
  gtk_widget_add_events(view_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  handlers_.push_back(g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this));
  handlers_.push_back(g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this));
}

GtkMainWindow::~GtkMainWindow() {
  // The first two handlers belong to the window, the others to the view.
  for (std::size_t i = 0; i < handlers_.size(); ++i) {
    // Relies on the constructor's order: two window handlers first, then the view handlers.
    gpointer owner = i < 2 ? static_cast<gpointer>(window_) : static_cast<gpointer>(view_);
    // A handler that is no longer connected is skipped rather than disconnected twice.
    if (g_signal_handler_is_connected(owner, handlers_[i])) {
      g_signal_handler_disconnect(owner, handlers_[i]);
    }
  }
}

void GtkMainWindow::show() {
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

void GtkMainWindow::close() {
  // Marks the close as the page's own, so on_delete lets it through instead of asking the page
  // again.
  closing_ = true;
  gtk_window_close(window_);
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

bool GtkMainWindow::is_fullscreen() const {
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
  return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_FULLSCREEN);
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
  // Button 1 with the pointer's root coordinates, which is what a primary-button move drag
  // expects.
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

std::string GtkMainWindow::title() const {
  const char* t = gtk_window_get_title(window_);
  return t ? t : "";
}

double GtkMainWindow::scale_factor() const {
  // GTK's scale is an integer; every pixel conversion in this class truncates it back with int().
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

void GtkMainWindow::set_size(shell::Size s) {
  int scale = int(scale_factor());
  // Physical size divided by scale gives logical size: 1600x1000 at scale 2 becomes 800x500, and
  // max keeps each side at least 1 (width 1 at scale 2 would be 0).
  gtk_window_resize(window_, std::max(1, s.width / scale), std::max(1, s.height / scale));
}

void GtkMainWindow::set_position(shell::Position p) {
  int scale = int(scale_factor());
  // Integer division drops the remainder, so an odd x at scale 2 lands one physical pixel to the
  // left.
  gtk_window_move(window_, p.x / scale, p.y / scale);
}

void GtkMainWindow::center() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
  // Falls back from the window's monitor to the primary and then the first; with none the window
  // stays put.
  GdkMonitor* mon = gw ? gdk_display_get_monitor_at_window(display, gw) : nullptr;
  if (!mon) mon = gdk_display_get_primary_monitor(display);
  if (!mon && gdk_display_get_n_monitors(display) > 0) mon = gdk_display_get_monitor(display, 0);
  if (!mon) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(mon, &area);
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  // Both the work area and the window size are logical, so no scaling is needed: an 800-wide
  // window in a 1920-wide area at x 0 moves to 560.
  gtk_window_move(window_, area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

shell::Size GtkMainWindow::inner_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  int scale = int(scale_factor());
  return {w * scale, h * scale};
}

shell::Position GtkMainWindow::inner_position() const {
  // Reports the same point as the outer position.
  return outer_position();
}

shell::Position GtkMainWindow::outer_position() const {
  int x = 0, y = 0;
  gtk_window_get_position(window_, &x, &y);
  int scale = int(scale_factor());
  return {x * scale, y * scale};
}

std::vector<shell::Monitor> GtkMainWindow::available_monitors() const {
  std::vector<shell::Monitor> out;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    out.push_back(monitor_info(gdk_display_get_monitor(display, i)));
  }
  return out;
}

shell::Monitor GtkMainWindow::current_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gw) return monitor_info(gdk_display_get_monitor_at_window(display, gw));
  return primary_monitor();
}

shell::Monitor GtkMainWindow::primary_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* mon = gdk_display_get_primary_monitor(display);
  if (!mon && gdk_display_get_n_monitors(display) > 0) mon = gdk_display_get_monitor(display, 0);
  return monitor_info(mon);
}

shell::Position GtkMainWindow::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  // Without a pointer device the result stays 0,0.
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  int scale = int(scale_factor());
  return {x * scale, y * scale};
}

void GtkMainWindow::set_icon(const shell::Icon& icon) {
  GdkPixbuf* pix = pixbuf_from_icon(icon);
  gtk_window_set_icon(window_, pix);
  g_object_unref(pix);
}

// A close request from the desktop goes to the page when it listens, and the page decides;
// a close the page asked for itself goes through.
gboolean GtkMainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer p) {
  auto* self = static_cast<GtkMainWindow*>(p);
  // FALSE lets GTK destroy the window, as it does when no page listens.
  if (self->closing_) return FALSE;
  if (!shell::page_listens(shell::kEventCloseRequested)) return FALSE;
  self->state_.emit_event(std::string(shell::kEventCloseRequested), nullptr);
  // TRUE stops the default handler, so the window stays open until the page closes it itself.
  return TRUE;
}

gboolean GtkMainWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer p) {
  auto* self = static_cast<GtkMainWindow*>(p);
  int scale = int(self->scale_factor());
  // The first event always emits both, since last_x_ and last_y_ start at INT32_MIN and the size
  // at -1.
  int x = e->x * scale, y = e->y * scale, w = e->width * scale, h = e->height * scale;
  if (x != self->last_x_ || y != self->last_y_) {
    self->last_x_ = x;
    self->last_y_ = y;
    self->state_.emit_event(std::string(shell::kEventMoved), {{"x", x}, {"y", y}});
  }
  if (w != self->last_w_ || h != self->last_h_) {
    self->last_w_ = w;
    self->last_h_ = h;
    self->state_.emit_event(std::string(shell::kEventResized), {{"width", w}, {"height", h}});
  }
  // FALSE lets GTK continue its own configure handling.
  return FALSE;
}

bool GtkMainWindow::edge_at(double x, double y, GdkWindowEdge& edge) const {
  // A maximized or fullscreen window has no resize border.
  if (is_maximized() || is_fullscreen()) return false;
  int w = gtk_widget_get_allocated_width(view_), h = gtk_widget_get_allocated_height(view_);
  // Coordinates are view-relative; with an 800-wide view, x 797 lies in the right band (797 >=
  // 794) and x 5 in the left.
  bool left = x < kResizeBorder, right = x >= w - kResizeBorder;
  bool top = y < kResizeBorder, bottom = y >= h - kResizeBorder;
  // Corners are tested first, so a point in two bands resizes diagonally.
  if (top && left)
    edge = GDK_WINDOW_EDGE_NORTH_WEST;
  else if (top && right)
    edge = GDK_WINDOW_EDGE_NORTH_EAST;
  else if (bottom && left)
    edge = GDK_WINDOW_EDGE_SOUTH_WEST;
  else if (bottom && right)
    edge = GDK_WINDOW_EDGE_SOUTH_EAST;
  else if (top)
    edge = GDK_WINDOW_EDGE_NORTH;
  else if (bottom)
    edge = GDK_WINDOW_EDGE_SOUTH;
  else if (left)
    edge = GDK_WINDOW_EDGE_WEST;
  else if (right)
    edge = GDK_WINDOW_EDGE_EAST;
  else
    return false;
  return true;
}

gboolean GtkMainWindow::on_motion(GtkWidget* widget, GdkEventMotion* e, gpointer p) {
  auto* self = static_cast<GtkMainWindow*>(p);
  // Ordered like the GdkWindowEdge values, so the edge indexes its cursor name directly.
  static const char* kCursor[] = {"nw-resize", "n-resize",  "ne-resize", "w-resize",
                                  "e-resize",  "sw-resize", "s-resize",  "se-resize"};
  GdkWindowEdge edge;
  GdkWindow* gw = gtk_widget_get_window(widget);
  if (!gw) return FALSE;
  if (self->edge_at(e->x, e->y, edge)) {
    GdkCursor* c = gdk_cursor_new_from_name(gtk_widget_get_display(widget), kCursor[edge]);
    gdk_window_set_cursor(gw, c);
    if (c) g_object_unref(c);
    self->edge_cursor_ = true;
    // TRUE keeps the motion from the page while the pointer is in the border.
    return TRUE;
  }
  // Leave the cursor to the page everywhere else.
  if (self->edge_cursor_) {
    // The custom cursor is reset only once, on leaving the border, so the page's cursor is not
    // cleared on every move.
    gdk_window_set_cursor(gw, nullptr);
    self->edge_cursor_ = false;
  }
  return FALSE;
}

gboolean GtkMainWindow::on_button(GtkWidget*, GdkEventButton* e, gpointer p) {
  auto* self = static_cast<GtkMainWindow*>(p);
  GdkWindowEdge edge;
  // Only a single press of the primary button resizes; double clicks and other buttons go to the
  // page.
  if (e->type != GDK_BUTTON_PRESS || e->button != 1 || !self->edge_at(e->x, e->y, edge)) {
    return FALSE;
  }
  gtk_window_begin_resize_drag(self->window_, edge, int(e->button), int(e->x_root), int(e->y_root),
                               e->time);
  return TRUE;
}

}  // namespace ostrel::platform

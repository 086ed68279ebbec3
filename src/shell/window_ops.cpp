/*
 * Fills the shell operation table with the plugin:window and plugin:app operations. Actions and
 * queries go through window_op. On each call it looks up the main window, fails with "window not
 * found" when there is none, and wraps the returned JSON as a success (null for actions). Fixed
 * answers go through value_op, which captures a value when the table is built and returns it
 * whatever the arguments or state. Setters read their arguments through Args, and bad input throws
 * ArgumentError out of the operation body.
 */
#include "lib/app_state.hpp"
#include "shell/app_context.hpp"
#include "shell/op_args.hpp"
#include "shell/shell_ops.hpp"
#include "shell/window.hpp"

namespace ostrel::shell {

namespace {

using Json = nlohmann::json;

Json size_json(Size s) {
  return {{"width", s.width}, {"height", s.height}};
}
Json position_json(Position p) {
  return {{"x", p.x}, {"y", p.y}};
}
// A monitor becomes nested objects with a camelCase scale key, e.g. {"name":…,
// "position":{"x":0,"y":0}, "size":{"width":1920,"height":1080}, "scaleFactor":1.5}.
Json monitor_json(const Monitor& m) {
  return {{"name", m.name},
          {"position", position_json({m.x, m.y})},
          {"size", size_json({m.width, m.height})},
          {"scaleFactor", m.scale_factor}};
}

ShellOp window_op(std::string name, std::function<Json(Window&, const Args&)> fn) {
  return make_op("plugin:window|" + name, [fn = std::move(fn)](const Args& args, AppState& state) {
    // The window is looked up on every call rather than captured, so the operation follows
    // whatever main_window returns at that moment.
    Window* w = state.main_window ? state.main_window() : nullptr;
    if (!w) return CommandOutcome::failure("window not found");
    return CommandOutcome::success(fn(*w, args));
  });
}

ShellOp value_op(std::string key, Json value) {
  // Only run is set, and every call answers with a copy of the captured value.
  return {std::move(key), [value = std::move(value)](const Json&, AppState&) {
            return CommandOutcome::success(value);
          }};
}

template <class Get>
ShellOp query(std::string name, Get get) {
  // Queries ignore their arguments. Whatever get returns is converted to Json, e.g. a bool becomes
  // true or false and a string becomes a JSON string.
  return window_op(std::move(name), [get](Window& w, const Args&) -> Json { return get(w); });
}

}  // namespace

void add_window_ops(ShellOpTable& t) {
  // Turns a no-argument Window member function into a window_op body that calls it and answers
  // null.
  auto act = [](void (Window::*m)()) {
    return [m](Window& w, const Args&) -> Json {
      (w.*m)();
      return nullptr;
    };
  };
  t.push_back(window_op("show", act(&Window::show)));
  t.push_back(window_op("hide", act(&Window::hide)));
  t.push_back(window_op("close", act(&Window::close)));
  t.push_back(window_op("set_focus", act(&Window::set_focus)));
  t.push_back(window_op("minimize", act(&Window::minimize)));
  t.push_back(window_op("unminimize", act(&Window::unminimize)));
  t.push_back(window_op("maximize", act(&Window::maximize)));
  t.push_back(window_op("unmaximize", act(&Window::unmaximize)));
  t.push_back(window_op("toggle_maximize", act(&Window::toggle_maximize)));
  // Both keys run the same toggle.
  t.push_back(window_op("internal_toggle_maximize", act(&Window::toggle_maximize)));
  t.push_back(window_op("start_dragging", act(&Window::start_dragging)));
  t.push_back(window_op("center", act(&Window::center)));
  t.push_back(query("is_maximized", [](Window& w) { return w.is_maximized(); }));
  t.push_back(query("is_minimized", [](Window& w) { return w.is_minimized(); }));
  t.push_back(query("is_visible", [](Window& w) { return w.is_visible(); }));
  t.push_back(query("is_focused", [](Window& w) { return w.is_focused(); }));
  t.push_back(query("is_fullscreen", [](Window& w) { return w.is_fullscreen(); }));
  t.push_back(query("title", [](Window& w) { return w.title(); }));
  t.push_back(query("scale_factor", [](Window& w) { return w.scale_factor(); }));
  t.push_back(query("inner_size", [](Window& w) { return size_json(w.inner_size()); }));
  t.push_back(query("outer_size", [](Window& w) { return size_json(w.outer_size()); }));
  t.push_back(query("inner_position", [](Window& w) { return position_json(w.inner_position()); }));
  t.push_back(query("outer_position", [](Window& w) { return position_json(w.outer_position()); }));
  t.push_back(
      query("cursor_position", [](Window& w) { return position_json(w.cursor_position()); }));
  t.push_back(
      query("current_monitor", [](Window& w) { return monitor_json(w.current_monitor()); }));
  t.push_back(
      query("primary_monitor", [](Window& w) { return monitor_json(w.primary_monitor()); }));
  t.push_back(query("available_monitors", [](Window& w) {
    Json list = Json::array();
    for (const auto& m : w.available_monitors()) list.push_back(monitor_json(m));
    return list;
  }));
  t.push_back(window_op("set_size", [](Window& w, const Args& a) -> Json {
    Size s{int_arg(a, "width"), int_arg(a, "height")};
    // A width or height of zero or less is rejected before the window is touched, e.g. width 800
    // with height 0 throws and set_size is never called.
    if (s.width <= 0 || s.height <= 0)
      throw ArgumentError(a.frame("width", "size must be positive"));
    w.set_size(s);
    return nullptr;
  }));
  t.push_back(window_op("set_position", [](Window& w, const Args& a) -> Json {
    // There is no range check here, so negative coordinates pass straight to set_position.
    w.set_position({int_arg(a, "x"), int_arg(a, "y")});
    return nullptr;
  }));
  t.push_back(window_op("set_title", [](Window& w, const Args& a) -> Json {
    w.set_title(a.text("value"));
    return nullptr;
  }));

  // What the window's fixed configuration answers.
  WindowConfig cfg;
  // cfg is default-constructed, so these answers come from WindowConfig's defaults and are fixed
  // when the table is built.
  t.push_back(value_op("plugin:window|is_decorated", cfg.decorations));
  t.push_back(value_op("plugin:window|is_resizable", true));
  t.push_back(value_op("plugin:window|is_maximizable", true));
  t.push_back(value_op("plugin:window|is_minimizable", true));
  t.push_back(value_op("plugin:window|is_closable", true));
  t.push_back(value_op("plugin:window|is_enabled", true));
  t.push_back(value_op("plugin:window|is_always_on_top", false));
  // Lists only the configured label, as a one-element array.
  t.push_back(value_op("plugin:window|get_all_windows", Json::array({cfg.label})));

  // id is default-constructed, and its fields are copied into the operations here, so the page
  // always sees the values from table-build time.
  Identity id;
  t.push_back(value_op("plugin:app|version", id.version));
  t.push_back(value_op("plugin:app|name", id.product_name));
  t.push_back(value_op("plugin:app|identifier", id.identifier));
  // shell_version answers the same string as version.
  t.push_back(value_op("plugin:app|shell_version", id.version));
  // bundle_type always answers JSON null.
  t.push_back(value_op("plugin:app|bundle_type", nullptr));
}

}  // namespace ostrel::shell

#include "lib/app_state.hpp"
#include "shell/app_context.hpp"
#include "shell/shell_ops.hpp"
#include "shell/window.hpp"

namespace ostrel::shell {

namespace {

using Json = nlohmann::json;

ShellOp window_op(std::string name, std::function<Json(Window&, const Json&)> fn) {
  return {"plugin:window|" + name, [fn = std::move(fn)](const Json& args, AppState& state) {
            Window* w = state.main_window ? state.main_window() : nullptr;
            if (!w) return CommandOutcome::failure("window not found");
            return CommandOutcome::success(fn(*w, args));
          }};
}

ShellOp app_op(std::string name, std::string value) {
  return {"plugin:app|" + name, [value = std::move(value)](const Json&, AppState&) {
            return CommandOutcome::success(value);
          }};
}

}  // namespace

void add_window_ops(ShellOpTable& t) {
  auto act = [](void (Window::*m)()) {
    return [m](Window& w, const Json&) -> Json {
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
  t.push_back(window_op("internal_toggle_maximize", act(&Window::toggle_maximize)));
  t.push_back(window_op("start_dragging", act(&Window::start_dragging)));
  t.push_back(
      window_op("is_maximized", [](Window& w, const Json&) -> Json { return w.is_maximized(); }));
  t.push_back(
      window_op("is_minimized", [](Window& w, const Json&) -> Json { return w.is_minimized(); }));
  t.push_back(
      window_op("is_visible", [](Window& w, const Json&) -> Json { return w.is_visible(); }));
  t.push_back(window_op("title", [](Window& w, const Json&) -> Json { return w.title(); }));
  t.push_back(window_op("set_title", [](Window& w, const Json& args) -> Json {
    if (args.is_object() && args.contains("value") && args["value"].is_string()) {
      w.set_title(args["value"].get<std::string>());
    }
    return nullptr;
  }));
  Identity id;
  t.push_back(app_op("version", id.version));
  t.push_back(app_op("name", id.product_name));
  t.push_back(app_op("identifier", id.identifier));
}

}  // namespace ostrel::shell

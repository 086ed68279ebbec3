/*
 * Builds the tray icon with a two-item menu and routes its events. A left-button release on the
 * icon, or the "show" item, un-minimises, shows and focuses the main window. The "quit" item exits
 * the app with code 0. Both handlers capture AppState by reference, so the state must outlive the
 * tray.
 */
#include "shell/tray_setup.hpp"

#include "lib/app_state.hpp"
#include "shell/window.hpp"

namespace ostrel::shell {

Window* main_window(AppState& state) {
  Window* w = state.main_window ? state.main_window() : nullptr;
  // A window whose label isn't "main" counts as none, so the callers then do nothing.
  return w && w->label() == "main" ? w : nullptr;
}

void show_main_window(AppState& state) {
  Window* w = main_window(state);
  if (!w) return;
  w->unminimize();
  w->show();
  w->set_focus();
}

Status build_tray_icon(AppState& state) {
  if (!state.desktop || !state.desktop->tray) return AppError::config("no tray on this desktop");
  TraySpec spec;
  spec.id = "main";
  spec.tooltip = "Ostrel";
  spec.menu = {{"show", "Show Ostrel"}, {"quit", "Quit"}};
  spec.icon = default_window_icon();
  if (spec.icon.rgba.empty()) return AppError::config("no default window icon");
  // Left clicks therefore reach on_tray_icon_event, which shows the window.
  spec.menu_on_left_click = false;
  spec.on_icon_event = [&state](const TrayClick& c) { on_tray_icon_event(state, c); };
  spec.on_menu_event = [&state](const std::string& id) { on_tray_menu_event(state, id); };
  return state.desktop->tray->create(std::move(spec));
}

void on_tray_icon_event(AppState& state, const TrayClick& click) {
  // Only the release counts, so a press followed by a release shows the window once.
  if (click.button == TrayClick::Button::Left && click.released) show_main_window(state);
}

void on_tray_menu_event(AppState& state, const std::string& item_id) {
  if (item_id == "show") {
    show_main_window(state);
  } else if (item_id == "quit") {
    state.exit_app(0);
  }
}

}  // namespace ostrel::shell

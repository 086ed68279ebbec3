#pragma once
// The tray icon and its menu ("Show Ostrel", "Quit"), and the main-window lookup they use.

#include <string>

#include "dispatch/result.hpp"
#include "shell/desktop.hpp"

namespace ostrel {
struct AppState;
}

namespace ostrel::shell {

class Window;

// The window labelled "main", or null.
Window* main_window(AppState& state);
// Un-minimises, shows and focuses the main window; nothing when there is none.
void show_main_window(AppState& state);

// Builds the tray icon; an error when the menu or the icon cannot be made.
Status build_tray_icon(AppState& state);
void on_tray_icon_event(AppState& state, const TrayClick& click);
void on_tray_menu_event(AppState& state, const std::string& item_id);

}  // namespace ostrel::shell

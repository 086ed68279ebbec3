#include "commands/window_commands.hpp"

#include "lib/app_state.hpp"
#include "log/log.hpp"
#include "shell/badge.hpp"
#include "shell/desktop.hpp"
#include "shell/tray_setup.hpp"
#include "shell/window.hpp"

namespace ostrel::commands {

namespace {

constexpr const char* kTarget = "ostrel_lib::commands";

// Runs at once on the UI thread that delivers the calls: every step is a window or session-bus
// call there, and running them in arrival order means the last call made is the one shown.
CommandOutcome set_unread_badge(CommandCall& call) {
  std::uint32_t count = call.arg().u32("count");
  log::info(kTarget, "window_set_unread_badge(count={}) invoked", count);
  shell::Window* window = shell::main_window(call.state);
  if (!window) return to_outcome(Status(AppError::config("no main window")));
  shell::LauncherBadge* launcher = call.state.desktop ? call.state.desktop->launcher : nullptr;
  auto applied = shell::apply_unread_badge(*window, launcher, count);
  if (applied) {
    log::info(kTarget, "  badge set ok");
  } else {
    log::warn(kTarget, "  badge failed: {}", applied.error().text());
  }
  return CommandOutcome::success();
}

}  // namespace

void add_window_commands(CommandTable& table) {
  table.push_back(at_once("window_set_unread_badge", set_unread_badge));
}

}  // namespace ostrel::commands

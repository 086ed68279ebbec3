#pragma once
// The Linux shell: a GtkApplication (single instance by its identifier) with one undecorated
// window holding the WebKitGTK view that shows the embedded front end.

#include <functional>

#include "lib/app_state.hpp"
#include "shell/app_context.hpp"

namespace ostrel::platform {

struct ShellOptions {
  bool automation = false;  // controlled by WebKitWebDriver (automation builds only)
  // Runs once the window exists, before the loop serves anything.
  std::function<void(AppState&)> setup;
};

// Builds the shell, runs its loop, and answers the exit code requested through exit_app.
int run_shell(shell::AppContext context, AppState& state, int argc, char** argv,
              ShellOptions options);

}  // namespace ostrel::platform

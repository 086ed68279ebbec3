#include "lib/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "imap/idle_manager.hpp"
#include "imap/pool.hpp"
#include "lib/app_state.hpp"
#include "lib/data_folder.hpp"
#include "lib/sql_bridge_setup.hpp"
#include "lib/update_cleanup.hpp"
#include "platform/linux/gtk_shell.hpp"
#include "platform/linux/secret_service_store.hpp"
#include "shell/app_context.hpp"
#include "shell/notify_identity.hpp"
#include "shell/tray_setup.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel {

namespace {

[[noreturn]] void stop(const char* message, const std::string& detail = {}) {
  if (detail.empty()) {
    std::fprintf(stderr, "%s\n", message);
  } else {
    std::fprintf(stderr, "%s: %s\n", message, detail.c_str());
  }
  std::_Exit(1);
}

// Builds the application context on a thread with an 8 MiB stack.
shell::AppContext build_context_on_big_stack() {
  struct Job {
    std::optional<shell::AppContext> out;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    static_cast<Job*>(p)->out =
        shell::build_app_context(shell::embedded_files(), shell::embedded_script_hashes());
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &job) != 0) {
    stop("unable to create thread with 8MiB stack");
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return std::move(*job.out);
}

// The setup step, once the window exists: clean up after an update, then the tray icon, whose
// failure stops the program.
void app_setup(AppState& state) {
  cleanup_update_leftovers();
  if (auto tray = shell::build_tray_icon(state); !tray) {
    stop("error while running Ostrel: setup failed", tray.error().text());
  }
}

}  // namespace

int run(int argc, char** argv) {
  // 1. The executable and its folder.
  auto exe = updater::current_exe_path();
  if (!exe) stop("current_exe", exe.error().detail);
  fs::path exe_dir = exe->parent_path();
  if (exe_dir.empty()) stop("exe parent");

  // 2. The data folder.
  fs::path data_dir = data_folder_for(exe_dir);
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) stop("create ostrel-files", ec.message());

  // 3. The former product's database.
  move_legacy_database(data_dir);

  // 4 and 5. The connection string and the log folder (its failure is the logging's).
  AppState state;
  state.db_url = database_url(data_dir);
  state.logs_dir = data_dir / "logs";
  fs::create_directories(state.logs_dir, ec);

  // 6. Notification identity: the desktop entry of the application id.
  shell::win_notify_setup();

  // 7 to 9. Plugins, state and the dispatcher.
  state.idle = std::make_shared<imap::IdleManager>();
  state.runtime = make_runtime();
  state.secrets = platform::make_secret_service_store();
  install_sql_bridge(state);

  // 10. The application context.
  shell::AppContext context = build_context_on_big_stack();

  // 11 and 12. Build the shell and run its loop.
  platform::ShellOptions options;
  options.setup = app_setup;
#if defined(OSTREL_AUTOMATION)
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
#endif
  int code = platform::run_shell(std::move(context), state, argc, argv, std::move(options));
  state.runtime->stop();
  state.runtime->join();
  imap::imap_pool().close_all();
  return code;
}

}  // namespace ostrel

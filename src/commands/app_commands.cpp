/*
 * Registers five commands that answer at once from the app state: a liveness ping, quitting with
 * code 0, the logs directory as text, the database URL, and log_frontend, which writes a frontend
 * message into the app log under the "frontend" source.
 */
#include "commands/app_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/text_path.hpp"
#include "log/log.hpp"

namespace ostrel::commands {

namespace {

log::Level frontend_level(std::string_view name) {
  if (name == "error") return log::Level::Error;
  if (name == "warn") return log::Level::Warn;
  if (name == "debug") return log::Level::Debug;
  // Any other name, such as "info", "trace" or an empty text, is logged at Info.
  return log::Level::Info;
}

}  // namespace

void add_app_commands(CommandTable& table) {
  table.push_back(at_once("ping", [](CommandCall&) { return CommandOutcome::success("pong"); }));
  table.push_back(at_once("app_quit", [](CommandCall& call) {
    // Asks the app to exit with code 0, and still returns success to the caller.
    call.state.exit_app(0);
    return CommandOutcome::success();
  }));
  table.push_back(at_once("get_logs_dir", [](CommandCall& call) {
    return CommandOutcome::success(path_to_text(call.state.logs_dir));
  }));
  table.push_back(at_once("get_database_url", [](CommandCall& call) {
    return CommandOutcome::success(call.state.db_url);
  }));
  table.push_back(at_once("log_frontend", [](CommandCall& call) {
    auto args = call.arg();
    auto level = args.text("level");
    auto message = args.text("message");
    log::write(frontend_level(level), "frontend", message);
    return CommandOutcome::success();
  }));
}

}  // namespace ostrel::commands

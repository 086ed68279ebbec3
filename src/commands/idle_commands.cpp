// The IDLE watcher commands. They change only the watcher registry and start the watcher
// task, so they run at once: a stop that follows a start is applied after it, never before.

#include "commands/mailbox_commands.hpp"
#include "imap/config.hpp"
#include "imap/idle_watcher.hpp"
#include "lib/app_state.hpp"

namespace ostrel::commands {

void add_idle_commands(CommandTable& table) {
  table.push_back(at_once("imap_idle_start", [](CommandCall& call) {
    auto args = call.arg();
    auto account_id = args.i64("accountId");
    auto config = imap::imap_config_arg(args);
    auto folder = args.text("folder");
    auto emit = call.state.emit_event;
    imap::start_idle_watcher(call.state.idle, call.state.runtime->get_executor(),
                             imap::IdleWatch{std::move(config), account_id, std::move(folder)},
                             [emit](const nlohmann::json& payload) {
                               if (emit) emit("imap-update", payload);
                             });
    return CommandOutcome::success();
  }));
  table.push_back(at_once("imap_idle_stop", [](CommandCall& call) {
    auto args = call.arg();
    auto account_id = args.i64("accountId");
    auto folder = args.text("folder");
    call.state.idle->stop(imap::watcher_key(account_id, folder));
    return CommandOutcome::success();
  }));
}

}  // namespace ostrel::commands

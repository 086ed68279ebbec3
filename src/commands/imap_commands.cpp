#include "commands/imap_commands.hpp"

#include "imap/client.hpp"
#include "imap/config.hpp"

namespace ostrel::commands {

namespace asio = boost::asio;

namespace {

// Logs in and out on a connection of its own, outside the cache.
asio::awaitable<CommandOutcome> imap_test_connection(CommandCall& call) {
  imap::ImapConfig config = imap::imap_config_arg(call.arg());
  auto session = co_await imap::imap_connect(config);
  if (!session) co_return to_outcome(Status(std::move(session).error()));
  auto out = co_await imap::logout(*session);
  if (!out) co_return to_outcome(Status(AppError::imap("logout: " + out.error())));
  co_return CommandOutcome::success();
}

}  // namespace

void add_imap_commands(CommandTable& table) {
  table.push_back(as_task("imap_test_connection", imap_test_connection));
}

}  // namespace ostrel::commands

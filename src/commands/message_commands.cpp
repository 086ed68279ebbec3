/*
 * Registers unsubscribe_one_click. It reads a URL, runs http::unsubscribe_one_click through
 * run_blocking so the coroutine awaits the blocking request, and answers with its Status.
 */
#include "commands/message_commands.hpp"

#include "http/one_click.hpp"
#include "http/run_blocking.hpp"

namespace net = boost::asio;

namespace ostrel::commands {

void add_message_commands(CommandTable& table) {
  table.push_back(
      as_task("unsubscribe_one_click", [](CommandCall& call) -> net::awaitable<CommandOutcome> {
        std::string url = call.arg().text("url");
        auto request = [url] { return http::unsubscribe_one_click(url); };
        Status done = co_await http::run_blocking(std::move(request));
        co_return to_outcome(done);
      }));
}

}  // namespace ostrel::commands

/*
 * Routes each command call to its handler. AtOnce handlers run on the calling thread inside
 * run_quick and answer before dispatch returns. Task handlers run as coroutines on the runtime,
 * and their answer is posted back through the state's UI posting function. Argument errors are
 * answered with their framed message; any other exception is logged and answered as "io: " plus
 * its text.
 */
#include "dispatch/dispatcher.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include "lib/app_state.hpp"
#include "log/log.hpp"

namespace net = boost::asio;

namespace ostrel {

namespace {

CommandOutcome run_quick(const CommandSpec& spec, CommandCall& call) {
  try {
    return spec.quick(call);
  } catch (const ArgumentError& e) {
    // The text was already framed by Args::frame, so it goes to the page unchanged.
    return CommandOutcome::failure(e.what());
  } catch (const std::exception& e) {
    log::error("ostrel_lib::commands", "command {} threw: {}", call.name, e.what());
    return CommandOutcome::failure(std::string("io: ") + e.what());
  }
}

// Takes the call by value so the coroutine frame owns it after dispatch has returned.
net::awaitable<CommandOutcome> run_task(const CommandSpec* spec, CommandCall call) {
  try {
    co_return co_await spec->task(call);
  } catch (const ArgumentError& e) {
    // Other exceptions leave the coroutine and reach the completion handler in dispatch as an
    // exception_ptr.
    co_return CommandOutcome::failure(e.what());
  }
}

}  // namespace

std::string not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

bool dispatch(const CommandTable& table, CommandCall call, Responder respond) {
  const CommandSpec* spec = find_command(table, call.name);
  if (!spec) return false;
  if (spec->mode == RunMode::AtOnce) {
    respond(run_quick(*spec, call));
    return true;
  }
  AppState& state = call.state;
  auto post = state.post_to_ui;
  // Copied before call is moved into the task, because the handler below still needs the name for
  // logging.
  std::string name = call.name;
  net::co_spawn(*state.runtime, run_task(spec, std::move(call)),
                [post, respond = std::move(respond), name](std::exception_ptr e,
                                                           CommandOutcome outcome) mutable {
                  if (e) {
                    // Stays the reported text when the exception is not a std::exception.
                    std::string what = "task failed";
                    try {
                      std::rethrow_exception(e);
                    } catch (const std::exception& ex) {
                      what = ex.what();
                    } catch (...) {
                    }
                    log::error("ostrel_lib::commands", "command {} threw: {}", name, what);
                    outcome = CommandOutcome::failure("io: " + what);
                  }
                  post([respond = std::move(respond), outcome = std::move(outcome)]() mutable {
                    respond(std::move(outcome));
                  });
                });
  return true;
}

}  // namespace ostrel

#pragma once
// What a command is to the dispatcher: a name, how it runs, and a handler that reads its
// arguments and answers one outcome.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "dispatch/args.hpp"
#include "dispatch/result.hpp"

namespace ostrel {

struct AppState;

// Answers keep their keys in the order the records declare them.
using JsonOut = nlohmann::ordered_json;

template <class T>
JsonOut to_json_out(T&& v) {
  if constexpr (std::is_constructible_v<JsonOut, T&&>) {
    return JsonOut(std::forward<T>(v));
  } else {
    return JsonOut(nlohmann::json(std::forward<T>(v)));
  }
}

// One answer to the page: a JSON value, or an error text.
struct CommandOutcome {
  bool ok = true;
  JsonOut value;  // null for commands without a value
  std::string error;

  static CommandOutcome success(JsonOut v = nullptr) { return {true, std::move(v), {}}; }
  static CommandOutcome failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Turns a command's own result into its answer: AppError becomes its text.
inline CommandOutcome to_outcome(const Status& r) {
  return r ? CommandOutcome::success() : CommandOutcome::failure(r.error().text());
}
template <class T>
CommandOutcome to_outcome(Result<T> r) {
  if (!r) return CommandOutcome::failure(r.error().text());
  return CommandOutcome::success(to_json_out(std::move(r).value()));
}
// The backup commands fail with a bare text instead.
template <class T>
CommandOutcome to_outcome(Result<T, std::string> r) {
  if (!r) return CommandOutcome::failure(std::move(r).error());
  return CommandOutcome::success(to_json_out(std::move(r).value()));
}

struct CommandCall {
  std::string name;
  nlohmann::json args;  // the argument object as the page sent it
  AppState& state;

  Args arg() const { return Args(name, args); }
};

enum class RunMode { AtOnce, Task };

using QuickHandler = std::function<CommandOutcome(CommandCall&)>;
using TaskHandler = std::function<boost::asio::awaitable<CommandOutcome>(CommandCall&)>;

struct CommandSpec {
  std::string name;
  RunMode mode;
  QuickHandler quick;  // set when mode is AtOnce
  TaskHandler task;    // set when mode is Task
};

using CommandTable = std::vector<CommandSpec>;

inline CommandSpec at_once(std::string name, QuickHandler h) {
  return {std::move(name), RunMode::AtOnce, std::move(h), {}};
}
inline CommandSpec as_task(std::string name, TaskHandler h) {
  return {std::move(name), RunMode::Task, {}, std::move(h)};
}

// Every command of the program. Each subsystem contributes its family in its own file.
const CommandTable& command_table();
const CommandSpec* find_command(const CommandTable& table, std::string_view name);

}  // namespace ostrel

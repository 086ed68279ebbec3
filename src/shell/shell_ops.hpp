#pragma once
// The shell's own operations the page may call ("plugin:window|show", …), beside the
// program's commands. Each is admitted by the permission table before it runs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch/command.hpp"

namespace ostrel::shell {

// Answers an asynchronous operation; call it on the UI thread (AppState::post_to_ui).
using ShellReply = std::function<void(CommandOutcome)>;

// An operation sets one of the two: `run` answers at once on the UI thread; `run_async` starts
// the work and answers later through the reply.
struct ShellOp {
  std::string key;  // "plugin:<namespace>|<operation>"
  std::function<CommandOutcome(const nlohmann::json& args, AppState& state)> run;
  std::function<void(const nlohmann::json& args, AppState& state, ShellReply reply)> run_async = {};
};

using ShellOpTable = std::vector<ShellOp>;

const ShellOpTable& shell_op_table();
const ShellOp* find_shell_op(std::string_view key);

// Adds the window and application operations.
void add_window_ops(ShellOpTable& table);
// Adds the SQL bridge's load, execute, select and close.
void add_sql_ops(ShellOpTable& table);

}  // namespace ostrel::shell

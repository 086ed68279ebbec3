#pragma once
// Reading the arguments of a shell operation. A wrong argument fails the call with
// "invalid args `{key}` for command `{op}`: {reason}", like the program's own commands.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch/command.hpp"
#include "shell/shell_ops.hpp"

namespace ostrel::shell {

// Runs fn(args, state); an ArgumentError it throws becomes the call's failure.
ShellOp make_op(std::string key,
                std::function<CommandOutcome(const Args& args, AppState& state)> fn);

std::optional<std::string> optional_text(const Args& args, std::string_view key);
bool optional_bool(const Args& args, std::string_view key, bool fallback);
int int_arg(const Args& args, std::string_view key);

}  // namespace ostrel::shell

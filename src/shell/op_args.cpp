/*
 * Wraps shell operations so their arguments are read through Args and argument errors become call
 * failures. It also offers small readers for optional text, optional booleans and integers bounded
 * to ±1,000,000,000.
 */
#include "shell/op_args.hpp"

#include <cstdint>

namespace ostrel::shell {

ShellOp make_op(std::string key,
                std::function<CommandOutcome(const Args& args, AppState& state)> fn) {
  // The name after '|' labels argument errors, so "plugin:dialog|open" reports as "open". A key
  // without '|' uses the whole key, since npos + 1 is 0.
  std::string name = key.substr(key.find('|') + 1);
  return {std::move(key), [fn = std::move(fn), name](const nlohmann::json& raw, AppState& state) {
            try {
              Args args(name, raw);
              return fn(args, state);
            } catch (const ArgumentError& e) {
              return CommandOutcome::failure(e.what());
            }
          }};
}

std::optional<std::string> optional_text(const Args& args, std::string_view key) {
  return args.optional(key, jsonr::text);
}

bool optional_bool(const Args& args, std::string_view key, bool fallback) {
  return args.optional(key, jsonr::boolean).value_or(fallback);
}

int int_arg(const Args& args, std::string_view key) {
  std::int64_t v = args.i64(key);
  if (v < -1'000'000'000 || v > 1'000'000'000) {
    throw ArgumentError(args.frame(key, "value out of range"));
  }
  return int(v);
}

}  // namespace ostrel::shell

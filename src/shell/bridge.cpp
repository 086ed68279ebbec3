#include "shell/bridge.hpp"

#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"
#include "shell/permissions.hpp"
#include "shell/shell_ops.hpp"

namespace ostrel::shell {

nlohmann::ordered_json ok_reply(nlohmann::ordered_json value) {
  return {{"ok", true}, {"value", std::move(value)}};
}

nlohmann::ordered_json error_reply(std::string text) {
  return {{"ok", false}, {"error", std::move(text)}};
}

namespace {

nlohmann::ordered_json to_reply(CommandOutcome out) {
  return out.ok ? ok_reply(std::move(out.value)) : error_reply(std::move(out.error));
}

}  // namespace

void handle_page_call(const nlohmann::json& call, AppState& state, const std::string& window_label,
                      Reply reply) {
  if (!call.is_object() || !call.contains("cmd") || !call["cmd"].is_string()) {
    reply(error_reply("invalid call: expected {cmd, args}"));
    return;
  }
  std::string name = call["cmd"].get<std::string>();
  nlohmann::json args = call.contains("args") ? call["args"] : nlohmann::json::object();

  if (name.starts_with("plugin:")) {
    const ShellOp* op = find_shell_op(name);
    if (!op || !is_admitted(name, window_label)) {
      reply(error_reply(refusal_text(name)));
      return;
    }
    if (op->run_async) {
      op->run_async(args, state, [reply](CommandOutcome out) { reply(to_reply(std::move(out))); });
    } else {
      reply(to_reply(op->run(args, state)));
    }
    return;
  }

  CommandCall cc{name, std::move(args), state};
  bool handled = dispatch(command_table(), std::move(cc),
                          [reply](CommandOutcome out) { reply(to_reply(std::move(out))); });
  if (!handled) reply(error_reply(not_found_text(name)));
}

}  // namespace ostrel::shell

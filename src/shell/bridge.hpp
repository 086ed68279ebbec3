#pragma once
// The page's calls: {"cmd": name, "args": {...}} answered by {"ok": true, "value": …} or
// {"ok": false, "error": text}. Answers are data for the page's client, never script.

#include <functional>

#include <nlohmann/json.hpp>

namespace ostrel {
struct AppState;
}

namespace ostrel::shell {

using Reply = std::function<void(nlohmann::ordered_json)>;

void handle_page_call(const nlohmann::json& call, AppState& state, const std::string& window_label,
                      Reply reply);

nlohmann::ordered_json ok_reply(nlohmann::ordered_json value);
nlohmann::ordered_json error_reply(std::string text);

}  // namespace ostrel::shell

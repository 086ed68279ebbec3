#pragma once
// Whether the running executable can be replaced in place, as the About pane asks.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ostrel::updater {

struct UpdaterStatus {
  bool can_install = false;
  std::string executable;
  std::optional<std::string> blocked_reason;  // set exactly when can_install is false
};

// Probes the executable's folder; creates no staging folder and reads no feed.
UpdaterStatus updater_status_for(const std::filesystem::path& exe);

// {canInstall, executable, blockedReason}, keys in that order.
nlohmann::ordered_json to_json(const UpdaterStatus& s);

}  // namespace ostrel::updater

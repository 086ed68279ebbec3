#pragma once
// Launch at login: an XDG autostart entry for the running executable.

#include <filesystem>

#include "dispatch/result.hpp"

namespace ostrel::shell {

// "$XDG_CONFIG_HOME/autostart/com.brindlecot.app.desktop" (or under ~/.config).
Result<std::filesystem::path> autostart_entry_path();
Status autostart_enable();
Status autostart_disable();
Result<bool> autostart_is_enabled();

}  // namespace ostrel::shell

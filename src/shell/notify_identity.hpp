#pragma once
// The notification identity. Desktop notifications are attributed by the application id that
// the shell registers its GtkApplication under; the desktop entry of that id in the user's
// applications folder gives them their name and icon. The entry is rewritten at every start so
// it follows the executable when the portable folder moves. Best effort: never stops start-up.

#include <optional>
#include <string>

namespace ostrel::shell {

// Writes the desktop entry and logs the outcome under "ostrel_lib::win_notify_setup".
void win_notify_setup();

// The desktop entry of `app_id`: Name `product`, Exec the running executable, Icon the default
// window icon as PNG, StartupWMClass. Answers the failure text of the step that failed.
std::optional<std::string> ensure_aumid_shortcut(const std::string& app_id,
                                                 const std::string& product);

}  // namespace ostrel::shell

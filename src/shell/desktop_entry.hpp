#pragma once
// Desktop entries (the applications folder's launcher and the autostart entry), written with the
// quoting and escaping rules of the desktop-entry format so any path is safe in Exec=.

#include <filesystem>
#include <string>
#include <vector>

#include "dispatch/result.hpp"

namespace ostrel::shell {

inline constexpr const char* kDesktopFileName = "com.brindlecot.app.desktop";

// One argument of Exec=: in double quotes with `"`, `` ` ``, `$` and `\` escaped, `%` doubled.
std::string exec_argument(const std::string& arg);
// A value escaped as a desktop-entry string (backslash, newline, tab, carriage return).
std::string escape_value(const std::string& value);

struct DesktopEntry {
  std::string name;
  std::filesystem::path exec;  // the executable, no arguments
  std::string icon;
  std::string startup_wm_class;
  std::vector<std::pair<std::string, std::string>> extra;  // further keys, in order
};

std::string desktop_entry_text(const DesktopEntry& entry);

// The user's folders by the base-directory rules: $XDG_DATA_HOME or ~/.local/share, and
// $XDG_CONFIG_HOME or ~/.config. Fails when neither the variable nor HOME is set.
Result<std::filesystem::path> user_data_dir();
Result<std::filesystem::path> user_config_dir();

// Writes a temporary file beside the target and renames it over, so a reader never sees half.
Status write_file_replacing(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ostrel::shell

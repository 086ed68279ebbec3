/*
 * Admits an operation key only for the window labelled "main", and only when the key is found in a
 * fixed list by linear search. It also builds the refusal text for keys that are not admitted.
 */
#include "shell/permissions.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace ostrel::shell {

namespace {

constexpr std::array<std::string_view, 26> kAllowed = {
    "plugin:window|show",
    "plugin:window|hide",
    "plugin:window|close",
    "plugin:window|set_focus",
    "plugin:window|minimize",
    "plugin:window|unminimize",
    "plugin:window|maximize",
    "plugin:window|unmaximize",
    "plugin:window|toggle_maximize",
    "plugin:window|is_maximized",
    "plugin:window|is_minimized",
    "plugin:window|is_visible",
    "plugin:window|start_dragging",
    "plugin:window|set_title",
    "plugin:window|title",
    "plugin:window|internal_toggle_maximize",
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:sql|load",
    "plugin:sql|execute",
    "plugin:sql|select",
    "plugin:sql|close",
};

}  // namespace

bool is_admitted(std::string_view key, std::string_view window_label) {
  if (window_label != "main") return false;
  return std::find(kAllowed.begin(), kAllowed.end(), key) != kAllowed.end();
}

// "plugin:fs|read_file" gives "fs.read_file not allowed. Permissions associated with this command:
// fs:allow-read_file". A key without '|' serves as both namespace and operation.
std::string refusal_text(std::string_view key) {
  auto bar = key.find('|');
  std::string op(bar == std::string_view::npos ? key : key.substr(bar + 1));
  std::string ns(key.substr(0, bar == std::string_view::npos ? key.size() : bar));
  // Only a leading "plugin:" prefix of 7 characters is dropped.
  if (ns.starts_with("plugin:")) ns = ns.substr(7);
  return ns + "." + op + " not allowed. Permissions associated with this command: " + ns +
         ":allow-" + op;
}

}  // namespace ostrel::shell

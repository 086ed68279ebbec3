#include "shell/permissions.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace ostrel::shell {

namespace {

// The one capability of the main window, resolved: the shell's default set, the plugins'
// default sets, sql execute and the window operations the title bar and start-up need.
constexpr std::array<std::string_view, 152> kAllowed = {
    // window (40)
    "plugin:window|available_monitors",
    "plugin:window|center",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|hide",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|maximize",
    "plugin:window|minimize",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|set_focus",
    "plugin:window|set_position",
    "plugin:window|set_size",
    "plugin:window|set_title",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
    "plugin:window|toggle_maximize",
    "plugin:window|unmaximize",
    "plugin:window|unminimize",
    // webview (4)
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // app (7)
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|version",
    "plugin:app|shell_version",
    // event (4)
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // path (8)
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // image (5)
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // menu (22)
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // tray (11)
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // resources (1)
    "plugin:resources|close",
    // sql (4)
    "plugin:sql|close",
    "plugin:sql|execute",
    "plugin:sql|load",
    "plugin:sql|select",
    // notification (16)
    "plugin:notification|batch",
    "plugin:notification|cancel",
    "plugin:notification|check_permissions",
    "plugin:notification|create_channel",
    "plugin:notification|delete_channel",
    "plugin:notification|get_active",
    "plugin:notification|get_pending",
    "plugin:notification|is_permission_granted",
    "plugin:notification|list_channels",
    "plugin:notification|notify",
    "plugin:notification|permission_state",
    "plugin:notification|register_action_types",
    "plugin:notification|register_listener",
    "plugin:notification|remove_active",
    "plugin:notification|request_permission",
    "plugin:notification|show",
    // autostart (3)
    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",
    // dialog (3)
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    // opener (2)
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    // os (7)
    "plugin:os|arch",
    "plugin:os|exe_extension",
    "plugin:os|family",
    "plugin:os|locale",
    "plugin:os|os_type",
    "plugin:os|platform",
    "plugin:os|version",
    // process (2)
    "plugin:process|exit",
    "plugin:process|restart",
    // fs (7)
    "plugin:fs|exists",
    "plugin:fs|mkdir",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    // http (5)
    "plugin:http|fetch",
    "plugin:http|fetch_cancel",
    "plugin:http|fetch_cancel_body",
    "plugin:http|fetch_read_body",
    "plugin:http|fetch_send",
    // log (1)
    "plugin:log|log",
};

constexpr std::array<std::string_view, 4> kOpenerUrlScope = {"mailto:", "tel:", "http://",
                                                             "https://"};

}  // namespace

std::span<const std::string_view> allowed_operations() {
  return kAllowed;
}

bool is_admitted(std::string_view key, const Caller& caller) {
  if (caller.window_label != "main" || !caller.local_page) return false;
  return std::find(kAllowed.begin(), kAllowed.end(), key) != kAllowed.end();
}

std::string refusal_text(std::string_view key) {
  auto bar = key.find('|');
  std::string op(bar == std::string_view::npos ? key : key.substr(bar + 1));
  std::string ns(key.substr(0, bar == std::string_view::npos ? key.size() : bar));
  if (ns.starts_with("plugin:")) ns = ns.substr(7);
  return ns + "." + op + " not allowed. Permissions associated with this command: " + ns +
         ":allow-" + op;
}

std::string not_supported_text(std::string_view key) {
  return std::string(key) + " is not supported";
}

bool opener_url_allowed(std::string_view url) {
  // The scheme is case-insensitive; each pattern is a prefix followed by "*".
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string lowered(url);
  for (std::size_t i = 0; i < colon; ++i) {
    lowered[i] = char(std::tolower(static_cast<unsigned char>(lowered[i])));
  }
  return std::any_of(kOpenerUrlScope.begin(), kOpenerUrlScope.end(),
                     [&](std::string_view p) { return lowered.starts_with(p); });
}

std::string fs_refusal_text(std::string_view path) {
  return "forbidden path: " + std::string(path);
}

std::string http_refusal_text(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

}  // namespace ostrel::shell

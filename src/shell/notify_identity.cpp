/*
 * Writes a PNG of the default window icon and a desktop entry for the given id into the user's
 * data folder. It stops at the first step that fails and answers that step's text. The icon is
 * written before the entry, so the Icon path the entry names already exists. win_notify_setup only
 * logs the answer.
 */
#include "shell/notify_identity.hpp"

#include <string_view>

#include "log/log.hpp"
#include "shell/app_context.hpp"
#include "shell/desktop_entry.hpp"
#include "shell/png.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel::shell {

namespace {

constexpr std::string_view kTarget = "ostrel_lib::win_notify_setup";

}  // namespace

std::optional<std::string> ensure_aumid_shortcut(const std::string& app_id,
                                                 const std::string& product) {
  auto data = user_data_dir();
  if (!data) return data.error().detail;
  fs::path apps = *data / "applications";
  std::error_code ec;
  fs::create_directories(apps, ec);
  if (ec) return "create applications dir: " + os_error_message(ec);
  fs::path entry_path = apps / (app_id + ".desktop");

  auto exe = updater::current_exe_path();
  if (!exe) return exe.error().detail;

  // The icon lands in the hicolor 32x32 apps folder and is named after the id, like the entry.
  fs::path icon_dir = *data / "icons" / "hicolor" / "32x32" / "apps";
  fs::create_directories(icon_dir, ec);
  if (ec) return "create icon dir: " + os_error_message(ec);
  fs::path icon_path = icon_dir / (app_id + ".png");
  auto png = encode_png(default_window_icon());
  if (auto w = write_file_replacing(icon_path, std::string(png.begin(), png.end())); !w) {
    return "write icon: " + w.error().detail;
  }

  DesktopEntry entry;
  entry.name = product;
  entry.exec = *exe;
  entry.icon = icon_path.string();
  // StartupWMClass and the extra keys are fixed values; escape_value leaves Terminal=false and the
  // categories unchanged.
  entry.startup_wm_class = "ostrel";
  entry.extra = {{"Terminal", "false"}, {"Categories", "Network;Email;"}};
  if (auto w = write_file_replacing(entry_path, desktop_entry_text(entry)); !w) {
    return "write desktop entry: " + w.error().detail;
  }
  return std::nullopt;
}

void win_notify_setup() {
  Identity id;
  if (auto failure = ensure_aumid_shortcut(id.identifier, id.product_name)) {
    log::warn(kTarget, "AUMID shortcut setup failed: {}", *failure);
  } else {
    log::info(kTarget, "AUMID shortcut ensured for '{}'", id.identifier);
  }
}

}  // namespace ostrel::shell

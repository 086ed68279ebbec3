#include "shell/autostart.hpp"

#include <fstream>
#include <sstream>

#include "shell/app_context.hpp"
#include "shell/desktop_entry.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel::shell {

Result<fs::path> autostart_entry_path() {
  auto config = user_config_dir();
  if (!config) return config.error();
  return *config / "autostart" / kDesktopFileName;
}

Status autostart_enable() {
  auto path = autostart_entry_path();
  if (!path) return path.error();
  auto exe = updater::current_exe_path();
  if (!exe) return exe.error();
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return AppError::io(ec);
  DesktopEntry entry;
  entry.name = Identity{}.product_name;
  entry.exec = *exe;
  entry.extra = {{"Terminal", "false"}, {"X-GNOME-Autostart-enabled", "true"}};
  return write_file_replacing(*path, desktop_entry_text(entry));
}

Status autostart_disable() {
  auto path = autostart_entry_path();
  if (!path) return path.error();
  std::error_code ec;
  fs::remove(*path, ec);
  if (ec) return AppError::io(ec);
  return Unit{};
}

Result<bool> autostart_is_enabled() {
  auto path = autostart_entry_path();
  if (!path) return path.error();
  std::ifstream in(*path);
  if (!in) return false;
  // An entry switched off by the desktop's own settings counts as not registered.
  std::string line;
  while (std::getline(in, line)) {
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

}  // namespace ostrel::shell

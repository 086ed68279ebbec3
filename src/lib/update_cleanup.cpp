#include "lib/update_cleanup.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include "lib/data_folder.hpp"
#include "lib/exe_path.hpp"
#include "log/log.hpp"

namespace fs = std::filesystem;

namespace ostrel {

namespace {

fs::path old_exe_path(const fs::path& exe) {
  fs::path p = exe;
  p += ".old";
  return p;
}

// The staging folder, created when missing.
std::optional<fs::path> staging_dir(const fs::path& exe) {
  if (!exe.has_parent_path()) return std::nullopt;
  fs::path dir = data_folder_for(exe.parent_path()) / "update";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::nullopt;
  return dir;
}

}  // namespace

void cleanup_update_leftovers() {
  auto exe = current_exe_path();
  if (!exe) return;
  fs::path old = old_exe_path(*exe);
  std::error_code ec;
  if (fs::symlink_status(old, ec).type() != fs::file_type::not_found && !ec) {
    if (fs::remove(old, ec) && !ec) {
      log::info("ostrel_lib::updater", "updater: removed {}", old.string());
    } else {
      log::warn("ostrel_lib::updater", "updater: could not remove {}: {}", old.string(),
                ec ? os_error_message(ec) : std::string("not removed"));
    }
  }
  auto dir = staging_dir(*exe);
  if (!dir) return;
  fs::directory_iterator it(*dir, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Only files go; a sub-folder stays, silently.
    std::error_code ignored;
    if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

}  // namespace ostrel

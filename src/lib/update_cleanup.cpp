/*
 * Removes self-update leftovers at start-up: first the old executable copy, then each
 * non-directory entry of the staging folder. Every failure is absorbed. Only the old copy's
 * removal, or its failure, is logged.
 */
#include "lib/update_cleanup.hpp"

#include <filesystem>
#include <string>

#include "log/log.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel {

void cleanup_update_leftovers() {
  auto exe = updater::current_exe_path();
  if (!exe) return;
  fs::path old = updater::old_exe_path(*exe);
  std::error_code ec;
  // symlink_status examines the link itself, so a dangling link at that name is still removed.
  if (fs::symlink_status(old, ec).type() != fs::file_type::not_found && !ec) {
    if (fs::remove(old, ec) && !ec) {
      log::info("ostrel_lib::updater", "updater: removed {}", old.string());
    } else {
      // remove can answer false without setting an error, hence the "not removed" fallback text.
      log::warn("ostrel_lib::updater", "updater: could not remove {}: {}", old.string(),
                ec ? os_error_message(ec) : std::string("not removed"));
    }
  }
  auto dir = updater::staging_dir(*exe);
  if (!dir) return;
  fs::directory_iterator it(*dir, ec);
  if (ec) return;
  // An iteration error ends the sweep and leaves the remaining entries in place.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Only files go; a sub-folder stays, silently.
    std::error_code ignored;
    if (!it->is_directory(ignored)) fs::remove(it->path(), ignored);
  }
}

}  // namespace ostrel

/*
 * Builds the About pane's answer on whether the executable's folder accepts new files. The answer
 * is serialised with blockedReason as null exactly when installing is possible.
 */
#include "updater/status.hpp"

#include "lib/text_path.hpp"
#include "updater/paths.hpp"

namespace ostrel::updater {

UpdaterStatus updater_status_for(const std::filesystem::path& exe) {
  UpdaterStatus s;
  s.can_install = dir_is_writable(exe);
  s.executable = path_to_text(exe);
  if (!s.can_install) {
    // The message names the parent folder, which is the one dir_is_writable probed, not the
    // executable itself.
    s.blocked_reason = path_to_text(exe.parent_path()) +
                       " is not writable \u2014 download the new version manually";
  }
  return s;
}

nlohmann::ordered_json to_json(const UpdaterStatus& s) {
  nlohmann::ordered_json j;
  j["canInstall"] = s.can_install;
  j["executable"] = s.executable;
  j["blockedReason"] = s.blocked_reason ? nlohmann::ordered_json(*s.blocked_reason) : nullptr;
  return j;
}

}  // namespace ostrel::updater

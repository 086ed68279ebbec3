#pragma once
// Putting a staged release in the place of the executable, with the running file kept as the
// rollback copy and moved back when the new one cannot be put in place.

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "dispatch/result.hpp"
#include "updater/staged_updates.hpp"

namespace ostrel::updater {

using RenameFile =
    std::function<std::error_code(const std::filesystem::path&, const std::filesystem::path&)>;

// rename(2), replacing a file at `to`.
std::error_code rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Probes the executable's folder, checks that `staged_path` is a file this process staged and
// verified (unchanged since), then moves the executable to its rollback path and the staged
// file to the executable's path. Touches no file before every check has passed.
Status swap_in_staged(const std::filesystem::path& exe, const std::string& staged_path,
                      StagedUpdates& staged, const RenameFile& rename = rename_file);

}  // namespace ostrel::updater

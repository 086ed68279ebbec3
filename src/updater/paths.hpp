#pragma once
// Where the self-update works: the running executable, its rollback copy beside it and the
// staging folder in the data folder. None of these log anything.

#include <filesystem>

#include "dispatch/result.hpp"

namespace ostrel::updater {

inline constexpr const char* kStagingFolderName = "update";
inline constexpr const char* kWriteProbeName = ".ostrel-write-probe";

// Full path of the running executable ("current_exe: " and the system's text on failure).
Result<std::filesystem::path> current_exe_path();

// Whether a new file can be created in the folder holding `path`. The probe file is opened
// without following a link planted under its name; a path without a parent answers false.
bool dir_is_writable(const std::filesystem::path& path);

// `path` with ".old" appended to its whole last component (ostrel gives ostrel.old).
std::filesystem::path old_exe_path(const std::filesystem::path& path);

// <executable folder>/ostrel-files/update, without creating it (empty when `exe` has no parent).
std::filesystem::path staging_folder_of(const std::filesystem::path& exe);

// The same folder, created with every missing parent.
Result<std::filesystem::path> staging_dir(const std::filesystem::path& exe);

}  // namespace ostrel::updater

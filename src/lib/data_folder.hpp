#pragma once
// The portable data folder "ostrel-files" beside the executable, the move of the former
// product's database, and the connection string of the store.

#include <filesystem>
#include <string>

#include "dispatch/result.hpp"

namespace ostrel {

inline constexpr const char* kDataFolderName = "ostrel-files";
inline constexpr const char* kDatabaseName = "ostrel.db";
inline constexpr const char* kLegacyDatabaseName = "vusk.db";

std::filesystem::path data_folder_for(const std::filesystem::path& exe_dir);

// Moves "vusk.db" to "ostrel.db" when that name is free, and its "-wal"/"-shm" companions only
// together with it. A companion whose target name is taken is removed rather than left beside
// the moved database, so a stale one can never be replayed into it. Failures are ignored.
void move_legacy_database(const std::filesystem::path& data_dir);

// "sqlite:" and the absolute path of the database with every backslash turned into a slash.
std::string database_url(const std::filesystem::path& data_dir);

}  // namespace ostrel

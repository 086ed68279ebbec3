/*
 * Places the data folder beside the executable, renames the legacy database into place together
 * with its SQLite companions, and builds the store's connection string.
 */
#include "lib/data_folder.hpp"

#include <algorithm>

#include "lib/text_path.hpp"

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// Examines the link itself, so a dangling link counts as present. An error reading the status
// counts as absent.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

fs::path data_folder_for(const fs::path& exe_dir) {
  return exe_dir / kDataFolderName;
}

void move_legacy_database(const fs::path& data_dir) {
  const fs::path legacy = data_dir / kLegacyDatabaseName;
  const fs::path current = data_dir / kDatabaseName;
  // Nothing moves without a legacy database, or when a current one already exists.
  if (!present(legacy) || present(current)) return;

  // Companions of "ostrel.db" without their database are stale: SQLite would replay such a
  // "-wal" into the database moved in below.
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path stale = data_dir / (std::string(kDatabaseName) + suffix);
    // If a stale companion cannot be deleted, the function returns before the rename, so the
    // legacy database is never moved next to it.
    if (present(stale) && !fs::remove(stale, ec)) return;
  }

  fs::rename(legacy, current, ec);
  if (ec) return;
  // Companions follow only once the database itself has been renamed.
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path from = data_dir / (std::string(kLegacyDatabaseName) + suffix);
    fs::path to = data_dir / (std::string(kDatabaseName) + suffix);
    if (present(from) && !present(to)) fs::rename(from, to, ec);
  }
}

std::string database_url(const fs::path& data_dir) {
  std::error_code ec;
  fs::path abs = fs::absolute(data_dir / kDatabaseName, ec);
  // If the absolute form cannot be made, the path is used as given.
  if (ec) abs = data_dir / kDatabaseName;
  std::string text = path_to_text(abs);
  std::replace(text.begin(), text.end(), '\\', '/');
  return "sqlite:" + text;
}

}  // namespace ostrel

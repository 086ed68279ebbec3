/*
 * Keeps a mutex-guarded map from normalised paths to the digests verified for them, and checks a
 * requested file against it before a swap. Each method normalises its argument in the same way, so
 * relative and absolute spellings of one file meet the same entry.
 */
#include "updater/staged_updates.hpp"

#include "lib/whole_file.hpp"

namespace fs = std::filesystem;

namespace ostrel::updater {

namespace {

// When absolute fails, the path is normalised as given, so a/./b still becomes a/b rather than
// failing the lookup.
fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

}  // namespace

void StagedUpdates::remember(const fs::path& file, const Blake2bDigest& digest) {
  std::lock_guard lock(mutex_);
  files_[normal(file)] = digest;
}

std::optional<Blake2bDigest> StagedUpdates::digest_of(const fs::path& file) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(normal(file));
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

void StagedUpdates::forget(const fs::path& file) {
  std::lock_guard lock(mutex_);
  files_.erase(normal(file));
}

StagedUpdates& staged_updates() {
  // A function-local static, built on first call and shared by every caller in the process.
  static StagedUpdates list;
  return list;
}

Result<fs::path> confirm_staged(const StagedUpdates& list, const fs::path& staging_folder,
                                const std::string& staged) {
  fs::path file = normal(staged);
  auto digest = list.digest_of(file);
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link under the staged name is refused. The
  // parent comparison also refuses any file in a subfolder.
  if (!digest || file.parent_path() != normal(staging_folder) ||
      !fs::is_regular_file(fs::symlink_status(file, ec))) {
    return AppError::config("refusing staged update " + staged +
                            ": it was not staged and verified by this run");
  }
  std::string bytes;
  // Rereads and rehashes the whole file. A read error, like any change since verification, refuses
  // the swap.
  if (read_whole_file(file, bytes, false) != 0 || blake2b512(bytes) != *digest) {
    return AppError::config("refusing staged update " + staged +
                            ": it changed after it was verified");
  }
  return file;
}

}  // namespace ostrel::updater

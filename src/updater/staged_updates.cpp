#include "updater/staged_updates.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel::updater {

namespace {

fs::path normal(const fs::path& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  return (ec ? p : abs).lexically_normal();
}

// The whole file, read without following a link put in its place.
std::optional<std::string> read_regular_file(const fs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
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
  static StagedUpdates list;
  return list;
}

Result<fs::path> confirm_staged(const StagedUpdates& list, const fs::path& staging_folder,
                                const std::string& staged) {
  fs::path file = normal(staged);
  auto digest = list.digest_of(file);
  std::error_code ec;
  if (!digest || file.parent_path() != normal(staging_folder) ||
      !fs::is_regular_file(fs::symlink_status(file, ec))) {
    return AppError::config("refusing staged update " + staged +
                            ": it was not staged and verified by this run");
  }
  auto bytes = read_regular_file(file);
  if (!bytes || blake2b512(*bytes) != *digest) {
    return AppError::config("refusing staged update " + staged +
                            ": it changed after it was verified");
  }
  return file;
}

}  // namespace ostrel::updater

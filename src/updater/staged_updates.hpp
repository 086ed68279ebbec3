#pragma once
// The files this process staged and verified, with their digests. Only these may be swapped
// in, and only while their bytes are still the ones that were verified.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "dispatch/result.hpp"
#include "updater/minisign.hpp"

namespace ostrel::updater {

class StagedUpdates {
 public:
  void remember(const std::filesystem::path& file, const Blake2bDigest& digest);
  std::optional<Blake2bDigest> digest_of(const std::filesystem::path& file) const;
  void forget(const std::filesystem::path& file);

 private:
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, Blake2bDigest> files_;
};

// The process's own list, shared by the staging and the swap commands.
StagedUpdates& staged_updates();

// Accepts `staged` only when it is a regular file directly in `staging_folder` that `list`
// holds and whose bytes still have the remembered digest. Answers the normalised path.
Result<std::filesystem::path> confirm_staged(const StagedUpdates& list,
                                             const std::filesystem::path& staging_folder,
                                             const std::string& staged);

}  // namespace ostrel::updater

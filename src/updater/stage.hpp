#pragma once
// Staging a release: download the executable and its signature from the update host, verify
// them against the trusted key, and leave the executable in the staging folder.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"
#include "updater/download.hpp"
#include "updater/paths.hpp"
#include "updater/progress.hpp"
#include "updater/staged_updates.hpp"

namespace ostrel::updater {

struct StageRequest {
  std::string version;
  std::string exe_url;
  std::string sig_url;
};

// Whom a staging trusts and where it writes. The commands pass the program's own update host
// and key; tests pass a loopback host and a key of their own.
struct StageTrust {
  std::string_view update_host;
  std::string_view public_key;  // Base64 of a minisign public key
  std::function<Result<std::filesystem::path>()> exe_path = current_exe_path;
  std::chrono::milliseconds time_limit = kRequestTimeLimit;
  DownloadLimits limits;
};

// Answers the staged file's path and remembers its digest in `staged`. Logs its entry, its
// steps and its outcome; every failure is returned with its full text logged.
Result<std::filesystem::path> stage_update(const StageRequest& request, const StageTrust& trust,
                                           const ProgressSink* sink, StagedUpdates& staged);

}  // namespace ostrel::updater

#pragma once
// The two downloads of an update: a GET with a size cap and progress reports, over https only,
// from the update host only, redirects included.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"
#include "updater/progress.hpp"

namespace ostrel::updater {

inline constexpr std::uint64_t kDownloadCap = 209'715'200;  // 200 MiB
inline constexpr std::uint64_t kProgressStep = 131'072;     // 128 KiB
inline constexpr std::chrono::seconds kRequestTimeLimit{300};

struct DownloadLimits {
  std::uint64_t max_bytes = kDownloadCap;
  std::uint64_t progress_step = kProgressStep;
};

// One client for the downloads of a staging; it keeps its connections between requests.
class HttpClient {
 public:
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) = delete;

  void* handle() const { return handle_; }
  std::chrono::milliseconds time_limit() const { return limit_; }

 private:
  friend Result<HttpClient> make_http_client(std::chrono::milliseconds);
  HttpClient(void* handle, std::chrono::milliseconds limit) : handle_(handle), limit_(limit) {}
  void* handle_;
  std::chrono::milliseconds limit_;
};

// `time_limit` bounds each whole request, redirects included, from connecting to the last byte.
Result<HttpClient> make_http_client(std::chrono::milliseconds time_limit = kRequestTimeLimit);

// The body of `url`. The URL and every redirect target must pass check_download_url for
// `update_host`. Refuses an announced length over the cap before reading the body, and stops
// as soon as more than the cap has arrived. Status 400–599 is an http error naming the status.
Result<std::string> download_limited(HttpClient& client, std::string_view url,
                                     std::string_view update_host, const ProgressSink* sink,
                                     const DownloadLimits& limits = {});

}  // namespace ostrel::updater

/*
 * Fetches a body over https and follows redirects by hand. download_limited checks each URL
 * against the update-host rule, sets up a fresh request on the client's reused curl handle and
 * performs it, while on_header and on_body feed a per-request Transfer. From the headers, the
 * Transfer decides whether the response is a redirect, an HTTP error, too large, or the final
 * body. A recorded failure stops curl through the callback's return value. One deadline, taken
 * from the client's time limit, bounds all hops together.
 */
#include "updater/download.hpp"
#include "http/reason_phrase.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "updater/url_rule.hpp"

namespace ostrel::updater {

namespace {

constexpr int kMaxRedirects = 10;
// A redirect's own body is thrown away; past this size it is not worth reading on.
constexpr std::size_t kRedirectBodyLimit = 64 * 1024;

CURL* easy(const HttpClient& c) {
  return static_cast<CURL*>(c.handle());
}

// Codes below 500 are called client errors and the rest server errors; the reason phrase is added
// only when one is known for the code.
AppError status_error(long code, const std::string& url) {
  std::string status = std::to_string(code);
  if (auto phrase = http::reason_phrase(code); !phrase.empty()) status += " " + std::string(phrase);
  const char* kind = code < 500 ? "client" : "server";
  return AppError::http("HTTP status " + std::string(kind) + " error (" + status + ") for url (" +
                        url + ")");
}

// One request and its response, as the callbacks see it.
struct Transfer {
  Transfer(CURL* c, const std::string& u, const ProgressSink* s, const DownloadLimits& l)
      : curl(c), url(u), sink(s), limits(l) {}

  CURL* curl;
  const std::string& url;
  const ProgressSink* sink;
  const DownloadLimits& limits;

  bool location_seen = false;
  bool responded = false;  // the final response's headers are in; later blank lines are trailers
  bool redirect = false;
  std::size_t redirect_bytes = 0;
  std::optional<std::uint64_t> total;
  std::uint64_t last_report = 0;
  std::optional<AppError> failure;  // decided by a callback, which then stops the transfer
  std::string body;

  void report(std::uint64_t received) {
    if (sink) (*sink)({"downloading", received, total});
    last_report = received;
  }

  // Returns false to stop the transfer.
  bool headers_done() {
    if (responded) return true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // Returning without setting responded lets the next blank line, which ends the real response's
    // headers, be judged again.
    if (code >= 100 && code < 200) return true;  // an interim response; the real one follows
    // A 3xx without a Location header falls through and is taken as the final response, and its
    // body is returned.
    if (code >= 300 && code < 400 && location_seen) {
      redirect = responded = true;
      return true;
    }
    if (code >= 400 && code <= 599) {
      failure = status_error(code, url);
      return false;
    }
    responded = true;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0) {
      if (static_cast<std::uint64_t>(length) > limits.max_bytes) {
        failure =
            AppError::config(url + " is " + std::to_string(length) + " bytes \u2014 refusing");
        return false;
      }
      total = static_cast<std::uint64_t>(length);
      body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*total, limits.max_bytes)));
    }
    report(0);
    return true;
  }

  bool take(const char* data, std::size_t n) {
    if (redirect) {
      redirect_bytes += n;
      // Past the limit the transfer stops, but failure stays empty, so download_limited still
      // follows the redirect.
      return redirect_bytes <= kRedirectBodyLimit;
    }
    body.append(data, n);
    std::uint64_t received = body.size();
    if (received > limits.max_bytes) {
      // The partial body is released at once rather than kept until the failure is returned.
      body = std::string();
      failure = AppError::config("download exceeded the size limit");
      return false;
    }
    // Example with the 128 KiB step and 16 KiB chunks: reports come at 131072, 262144 and so on,
    // plus one at the announced total even when it falls between steps.
    if (received - last_report >= limits.progress_step || (total && received == *total)) {
      report(received);
    }
    return true;
  }
};

bool starts_with_nocase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  if (line.starts_with("HTTP/")) {
    // Each status line starts a new response, so a Location seen on an interim response does not
    // count for the next one.
    t.location_seen = false;
  } else if (starts_with_nocase(line, "location:")) {
    t.location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    // Returning a count other than the line's size makes curl abort the transfer with a write
    // error.
    if (!t.headers_done()) return 0;
  }
  return size * n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  return t.take(data, size * n) ? size * n : 0;
}

void set_request(CURL* curl, const std::string& url, Transfer& t, long remaining_ms, char* errbuf) {
  // Reset clears the previous hop's options and callbacks, while the handle keeps its live
  // connections.
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Ostrel");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // Redirects are followed here, one by one, so each target passes the URL rule.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Both timeouts get what is left of the shared deadline, so a later hop has less time than the
  // first.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, remaining_ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, remaining_ms);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // The same trust-store override OpenSSL itself honours.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
  }
}

AppError transport_error(CURLcode rc, const char* errbuf, const std::string& url) {
  std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
  return AppError::http("request for url (" + url + ") failed: " + why);
}

}  // namespace

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

// The source's handle is nulled, so only one destructor cleans it up.
HttpClient::HttpClient(HttpClient&& o) noexcept : handle_(o.handle_), limit_(o.limit_) {
  o.handle_ = nullptr;
}

Result<HttpClient> make_http_client(std::chrono::milliseconds time_limit) {
  static std::once_flag once;
  static CURLcode init = CURLE_OK;
  // Global initialization runs once per process and its result is kept, so if it failed, every
  // later call fails the same way.
  std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    return AppError::http(std::string("HTTP client not built: ") + curl_easy_strerror(init));
  }
  CURL* curl = curl_easy_init();
  if (!curl) return AppError::http("HTTP client not built: curl_easy_init failed");
  return HttpClient(curl, time_limit);
}

Result<std::string> download_limited(HttpClient& client, std::string_view url,
                                     std::string_view update_host, const ProgressSink* sink,
                                     const DownloadLimits& limits) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + client.time_limit();
  std::string current(url);
  for (int hop = 0;; ++hop) {
    if (auto ok = check_download_url(current, update_host); !ok) return ok.error();
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (remaining <= 0) {
      return AppError::http("request for url (" + current + ") failed: time limit reached");
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    Transfer t(easy(client), current, sink, limits);
    set_request(easy(client), current, t, static_cast<long>(remaining), errbuf);
    CURLcode rc = curl_easy_perform(easy(client));
    // A callback's failure is checked before rc, because its abort also makes curl report an error
    // that would hide the real reason.
    if (t.failure) return std::move(*t.failure);
    if (t.redirect) {
      char* target = nullptr;
      curl_easy_getinfo(easy(client), CURLINFO_REDIRECT_URL, &target);
      if (!target) return AppError::http("redirect without a target for url (" + current + ")");
      // Hop 0 is the first request; the tenth redirect is still followed and an eleventh fails, so
      // at most eleven requests run.
      if (hop + 1 > kMaxRedirects)
        return AppError::http("too many redirects for url (" + current + ")");
      current = target;
      continue;
    }
    if (rc != CURLE_OK) return transport_error(rc, errbuf, current);
    return std::move(t.body);
  }
}

}  // namespace ostrel::updater

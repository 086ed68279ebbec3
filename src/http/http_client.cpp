/*
 * Performs HTTPS requests with libcurl off the runtime and decodes their bodies. send initiates
 * StartOnThread, which runs perform on a new detached thread and posts its Result to the awaiting
 * coroutine's executor. perform checks the headers, configures the handle, streams the body out
 * through feed and gathers the answer through collect. body_text then picks the charset from the
 * Content-Type and yields UTF-8.
 */
#include "http/http_client.hpp"

#include "http/reason_phrase.hpp"
#include "http/trust_roots.hpp"

#include <curl/curl.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "json/utf8.hpp"

namespace ostrel::http {

namespace net = boost::asio;

namespace {

// Rejects bytes below 0x20 except tab, and DEL, so no name or value can end its header line early.
bool header_value_ok(std::string_view v) {
  for (char ch : v) {
    auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
  // Reports every chunk as consumed; a smaller count would make libcurl abort the transfer.
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

struct Upload {
  const std::string* body;
  std::size_t offset = 0;
};

// Copies what fits of the remaining body and advances the offset. A 10000-byte body read in
// 4096-byte pieces gives 4096, 4096, 1808, then 0, which ends the upload.
std::size_t feed(char* dest, std::size_t size, std::size_t n, void* in) {
  auto* up = static_cast<Upload*>(in);
  std::size_t left = up->body->size() - up->offset;
  std::size_t take = std::min(left, size * n);
  std::memcpy(dest, up->body->data() + up->offset, take);
  up->offset += take;
  return take;
}

Result<Response> perform(const Request& req, const Limits& limits) {
  static std::once_flag init;
  // Each request runs on its own thread, so call_once makes only the first request initialise
  // libcurl.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  for (const auto& [name, value] : req.headers) {
    if (!header_value_ok(value) || !header_value_ok(name)) return AppError::http("builder error");
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return AppError::http("builder error");
  CURL* h = curl.get();

  curl_slist* list = nullptr;
  for (const auto& [name, value] : req.headers) {
    list = curl_slist_append(list, (name + ": " + value).c_str());
  }
  // libcurl would otherwise wait for "100 Continue" before large bodies.
  list = curl_slist_append(list, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);

  Response resp;
  Upload upload{&req.body};
  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  // Only https URLs are accepted and redirects are not followed, so a 3xx comes back as the
  // Response itself.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits.total.count()));
  // A transfer is aborted once it stays below one byte per second for the stall time.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
  use_default_trust_roots(h);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &resp.body);
  if (req.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, feed);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  } else if (req.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }

  CURLcode rc = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resp.status);
  // A failure after a status arrived, such as a 200 cut off mid-body, still returns the response,
  // with body_complete false.
  if (rc != CURLE_OK && resp.status == 0) {
    return AppError::http("error sending request for url (" + req.url + ")");
  }
  resp.body_complete = rc == CURLE_OK;
  char* type = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
    resp.content_type = type;
  }
  return resp;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string charset_of(const std::string& content_type) {
  std::string t = lower(content_type);
  auto at = t.find("charset=");
  if (at == std::string::npos) return "utf-8";
  // Searches the lowercased copy but slices the original; 8 is the length of "charset=". For
  // text/html; Charset="ISO-8859-1"; x=y this gives ISO-8859-1 after cutting at ';' and trimming
  // spaces and quotes.
  std::string v = content_type.substr(at + 8);
  v = v.substr(0, v.find(';'));
  while (!v.empty() && (v.back() == ' ' || v.back() == '"')) v.pop_back();
  while (!v.empty() && (v.front() == ' ' || v.front() == '"')) v.erase(0, 1);
  return v.empty() ? "utf-8" : v;
}

// Converts with iconv, one replacement character for each byte that does not decode.
std::string convert_to_utf8(const std::string& bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return sanitize_utf8(bytes);
  std::string out;
  char buf[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* o = buf;
    std::size_t o_left = sizeof buf;
    std::size_t rc = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    // Any failure other than a full buffer emits one U+FFFD, skips a single input byte and resumes
    // the conversion.
    if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

// Runs the blocking transfer on a thread of its own and posts the answer to the caller's
// executor.
struct StartOnThread {
  template <class Handler>
  void operator()(Handler handler, Request req, Limits limits) const {
    // The request moves into the detached thread, so it outlives the caller's frame; nothing joins
    // the thread.
    std::thread([handler = std::move(handler), req = std::move(req), limits]() mutable {
      Result<Response> r = perform(req, limits);
      auto ex = net::get_associated_executor(handler);
      net::post(ex, [handler = std::move(handler), r = std::move(r)]() mutable {
        std::move(handler)(std::move(r));
      });
    }).detach();
  }
};

}  // namespace

net::awaitable<Result<Response>> send(Request request, Limits limits) {
  // Not a coroutine: the initiation's arguments are owned by the operation, never by a
  // coroutine frame's temporaries.
  return net::async_initiate<decltype(net::use_awaitable), void(Result<Response>)>(
      StartOnThread{}, net::use_awaitable, std::move(request), limits);
}

std::string body_text(const Response& r) {
  std::string cs = lower(charset_of(r.content_type));
  // Names compare in lowercase, so "UTF-8" and "utf8" both skip iconv.
  if (cs == "utf-8" || cs == "utf8") return sanitize_utf8(r.body);
  return convert_to_utf8(r.body, cs);
}

}  // namespace ostrel::http

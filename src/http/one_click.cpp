/*
 * Sends the RFC 8058 one-click unsubscribe POST with libcurl, blocking the calling thread, and
 * turns the outcome into a Status. The write callback on_body drops the body of a 2xx answer and
 * keeps any other, so an error answer can be reported with its decoded text. body_only_failure
 * lets an answer that has arrived survive an error that only spoiled its body.
 */
#include "http/one_click.hpp"

#include <curl/curl.h>

#include <memory>

#include "http/reason_phrase.hpp"
#include "http/trust_roots.hpp"
#include "parser/charset.hpp"
#include "parser/content_type.hpp"

namespace ostrel::http {

namespace {

constexpr char kBody[] = "List-Unsubscribe=One-Click";

struct Transfer {
  CURL* curl;
  std::string body;
};

long response_code(CURL* curl) {
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// A success answer's body is never read: the transfer stops at its first byte.
size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  long code = response_code(t->curl);
  // Returning 0 makes libcurl stop with a write error, which the check after the transfer excuses
  // for an answered 2xx.
  if (code >= 200 && code < 300) return 0;
  t->body.append(data, size * n);
  return size * n;
}

// Errors after the answer's status line that only spoil its body.
bool body_only_failure(CURLcode rc) {
  return rc == CURLE_RECV_ERROR || rc == CURLE_PARTIAL_FILE || rc == CURLE_BAD_CONTENT_ENCODING ||
         rc == CURLE_WRITE_ERROR;
}

std::string body_text(CURL* curl, const std::string& body) {
  const char* ct = nullptr;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &ct);
  std::string charset = "utf-8";
  if (ct) {
    if (auto parsed = parser::parse_content_type(ct)) {
      // A charset parameter in the Content-Type overrides the UTF-8 default.
      if (const std::string* cs = parsed->param("charset")) charset = *cs;
    }
  }
  return parser::to_utf8(body, charset);
}

}  // namespace

Status unsubscribe_one_click(const std::string& url, const OneClickLimits& limits) {
  // A function-local static, so libcurl's global initialisation runs once, on the first call.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return AppError::http("could not create an HTTP client");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
      curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"),
      curl_slist_free_all);
  Transfer t{curl.get(), {}};
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // libcurl does not copy POSTFIELDS, and kBody has static storage, so it outlives the transfer;
  // the size leaves out the terminating NUL.
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, kBody);
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(sizeof kBody - 1));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_seconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  use_default_trust_roots(c);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

  CURLcode rc = curl_easy_perform(c);
  long code = response_code(c);
  // A status of 0, meaning no answer, or a 3xx redirect counts as unanswered, so any libcurl error
  // with it is a transport failure.
  bool answered = code >= 200 && !(code >= 300 && code < 400);
  if (rc != CURLE_OK && !(answered && body_only_failure(rc))) {
    // Uses libcurl's detailed error buffer when it was filled, otherwise the generic text for the
    // code.
    return AppError::http(errbuf[0] ? std::string(errbuf) : curl_easy_strerror(rc));
  }
  if (code >= 200 && code < 300) return ok_status();
  // The body is decoded only when fully received; otherwise the text is empty, giving e.g.
  // "unsubscribe one-click: 500 Internal Server Error: ".
  std::string text = rc == CURLE_OK ? body_text(c, t.body) : std::string();
  return AppError::config("unsubscribe one-click: " + status_text(code) + ": " + text);
}

}  // namespace ostrel::http

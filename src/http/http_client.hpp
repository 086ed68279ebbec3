#pragma once
// One HTTPS request over libcurl, with the program's safety settings: https only, no redirects
// followed, time limits on the connection, on stalls and on the whole exchange. The request
// runs on a thread of its own, so a slow peer never holds a worker of the runtime.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"

namespace ostrel::http {

struct Limits {
  std::chrono::seconds connect{30};
  std::chrono::seconds stall{60};  // no byte moving in either direction
  std::chrono::seconds total{600};
};

struct Request {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct Response {
  long status = 0;
  std::string content_type;  // empty when the answer named none
  std::string body;
  bool body_complete = true;  // false when the body could not be read to its end
};

// Fails with AppError::Http: "builder error" when a header value holds a control character
// other than tab (nothing is sent), or "error sending request for url ({url})" when no answer
// arrives.
boost::asio::awaitable<Result<Response>> send(Request request, Limits limits = {});

// The body as UTF-8, decoded with the charset the Content-Type names (UTF-8 when none);
// bytes that do not decode become U+FFFD.
std::string body_text(const Response& r);

}  // namespace ostrel::http

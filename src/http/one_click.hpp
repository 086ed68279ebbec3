#pragma once
// The one-click unsubscribe request of RFC 8058.

#include <string>

#include "dispatch/result.hpp"

namespace ostrel::http {

struct OneClickLimits {
  long connect_seconds = 30;
  long total_seconds = 60;
};

// POSTs "List-Unsubscribe=One-Click" to `url` (http and https only, redirects too). A 2xx answer
// is success; another status is the config error "unsubscribe one-click: {status}: {body}";
// a transport failure is an http error with the client's description. Blocks.
Status unsubscribe_one_click(const std::string& url, const OneClickLimits& limits = {});

}  // namespace ostrel::http

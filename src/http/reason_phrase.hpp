#pragma once

#include <string_view>

namespace ostrel::http {

// The standard reason phrase of an HTTP status code; empty for a code without one.
std::string_view reason_phrase(long status);

// "404 Not Found", or "599 <unknown status code>".
std::string status_text(long status);

}  // namespace ostrel::http

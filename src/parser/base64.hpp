#pragma once

#include <string>
#include <string_view>

namespace ostrel::parser {

// Standard Base64 (RFC 4648), padded, without line breaks.
std::string base64_encode(std::string_view bytes);
// The same, appended to `out`.
void base64_append(std::string& out, std::string_view bytes);
constexpr std::size_t base64_length(std::size_t n) {
  return (n + 2) / 3 * 4;
}

}  // namespace ostrel::parser

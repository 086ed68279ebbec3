#pragma once

#include <string>
#include <string_view>

namespace ostrel::parser {

// Standard Base64 (RFC 4648), padded, without line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace ostrel::parser

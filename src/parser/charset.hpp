#pragma once
// Body text to UTF-8. Undecodable bytes become U+FFFD; an unknown or missing charset is read as
// UTF-8 when the bytes are valid UTF-8, else as Windows-1252.

#include <string>
#include <string_view>

namespace ostrel::parser {

std::string to_utf8(std::string_view bytes, std::string_view charset);

}  // namespace ostrel::parser

#pragma once
// Texts from mail and servers are not always valid UTF-8; the JSON writer refuses those.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal invalid subpart).
std::string sanitize_utf8(std::string_view in);
bool is_valid_utf8(std::string_view in);
// Where a text stops being UTF-8: "invalid utf-8 sequence of 1 bytes from index 3", or
// "incomplete utf-8 byte sequence from index 5" when it ends inside a sequence; none when valid.
std::optional<std::string> utf8_fault(std::string_view in);

}  // namespace ostrel

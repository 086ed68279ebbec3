#pragma once
// Texts from mail and servers are not always valid UTF-8; the JSON writer refuses those.

#include <string>
#include <string_view>

namespace ostrel {

// Replaces every invalid UTF-8 sequence with U+FFFD (one per maximal invalid subpart).
std::string sanitize_utf8(std::string_view in);
bool is_valid_utf8(std::string_view in);

}  // namespace ostrel

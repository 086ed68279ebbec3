#pragma once
// RFC 2045 media types as attachments name them: "type/subtype; name=value; …".

#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::smtp {

// The written form: type, subtype and parameter names in lower case, values unchanged,
// parameters joined by "; ". Fails with "mime parse error: …".
Result<std::string, std::string> parse_media_type(std::string_view text);

}  // namespace ostrel::smtp

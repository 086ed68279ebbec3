#pragma once
// Standard Base64 (RFC 4648, "+" and "/", "=" padding), read strictly: canonical padding, zero
// bits past the data in the last symbol, and no other character, white space included.

#include <string>
#include <string_view>

#include "backup/bytes.hpp"
#include "dispatch/result.hpp"

namespace ostrel::backup {

std::string base64_encode(const Bytes& data);
// Fails with "Invalid symbol {byte}, offset {n}.", "Invalid input length.",
// "Invalid last symbol {byte}, offset {n}." or "Invalid padding", the first that applies
// reading from the start.
Result<Bytes, std::string> base64_decode(std::string_view text);

}  // namespace ostrel::backup

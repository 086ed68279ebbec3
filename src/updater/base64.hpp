#pragma once
// Strict standard Base64 (A–Z, a–z, 0–9, "+", "/"): the length is a multiple of four, "="
// only as the canonical padding, and the unused bits of the last symbol are zero.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::updater {

std::optional<std::string> base64_decode_strict(std::string_view text);

}  // namespace ostrel::updater

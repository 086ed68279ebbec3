#pragma once
// Undoing a part's Content-Transfer-Encoding. Base64 and quoted-printable are decoded (leniently:
// stray bytes are skipped); every other encoding leaves the bytes as they are.

#include <string>
#include <string_view>

namespace ostrel::parser {

std::string transfer_decode(std::string_view body, std::string_view encoding);

}  // namespace ostrel::parser

/*
 * Encodes bytes as padded Base64. Each three input bytes are packed into a 24-bit value that
 * yields four 6-bit alphabet indices, and one or two leftover bytes are finished with '=' padding.
 */
#include "parser/base64.hpp"

#include <cstdint>

namespace ostrel::parser {

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The length is rounded up to whole groups of four: 1 byte gives 4 chars, 4 bytes give 8.
  out.resize((bytes.size() + 2) / 3 * 4);
  auto in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size(), i = 0, o = 0;
  for (; i + 3 <= n; i += 3) {
    std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = kAlphabet[v & 63];
  }
  // One leftover byte, e.g. "M" (0x4D): the 6-bit indices 19 and 16 give "TQ==".
  if (n - i == 1) {
    std::uint32_t v = in[i] << 16;
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = '=';
    out[o++] = '=';
  } else if (n - i == 2) {
    std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = kAlphabet[(v >> 6) & 63];
    out[o++] = '=';
  }
  return out;
}

}  // namespace ostrel::parser

/*
 * Strict standard Base64 built on a compile-time table of 256 entries, with -1 for every byte
 * outside the alphabet. Encoding packs three bytes into four symbols and pads the last group with
 * "=". Decoding checks everything before it decodes anything: the symbols, then the padding, then
 * the length, then the padding count. After decoding, it checks that the unused bits of the last
 * symbol are zero.
 */
#include "backup/base64.hpp"

#include <array>

namespace ostrel::backup {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kNotBase64 = -1;

constexpr std::array<int, 256> decode_table() {
  std::array<int, 256> t{};
  for (auto& v : t) v = kNotBase64;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return t;
}

constexpr std::array<int, 256> kDecode = decode_table();

std::string symbol_error(std::string_view what, unsigned char c, std::size_t offset) {
  return std::string(what) + " " + std::to_string(c) + ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(const Bytes& data) {
  std::string out;
  // Four characters for each started group of three bytes; for example, 5 bytes reserve 8.
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t group = std::uint32_t(data[i]) << 16;
    if (n > 1) group |= std::uint32_t(data[i + 1]) << 8;
    if (n > 2) group |= data[i + 2];
    for (std::size_t k = 0; k < 4; ++k) {
      // A group of n bytes needs n+1 symbols. For example, n=1 gives two symbols followed by "==".
      out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

Result<Bytes, std::string> base64_decode(std::string_view text) {
  // Data symbols first, then at most the padding; anything else is refused where it stands.
  std::size_t data_len = 0;
  while (data_len < text.size() && text[data_len] != '=') {
    auto c = static_cast<unsigned char>(text[data_len]);
    // The first "=" ends the data. Any byte before it that is not in the alphabet fails, with its
    // offset.
    if (kDecode[c] == kNotBase64) return fail(symbol_error("Invalid symbol", c, data_len));
    ++data_len;
  }
  for (std::size_t i = data_len; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '=') continue;
    if (kDecode[c] == kNotBase64) return fail(symbol_error("Invalid symbol", c, i));
    // After the first "=", only "=" may follow. An alphabet symbol there is "Invalid padding"; any
    // other byte is "Invalid symbol".
    return fail(std::string("Invalid padding"));
  }
  if (text.size() % 4 != 0) return fail(std::string("Invalid input length."));
  std::size_t tail = data_len % 4;
  std::size_t padding = text.size() - data_len;
  // A tail of one symbol holds only 6 bits, less than a byte. A tail of 2 needs "==", a tail of 3
  // needs "=", and a tail of 0 needs none. For example, "QQ==" has data_len 2, tail 2 and padding
  // 2.
  if (tail == 1 || padding != (tail == 0 ? 0 : 4 - tail))
    return fail(std::string("Invalid padding"));

  Bytes out;
  out.reserve(data_len * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < data_len; ++i) {
    acc = (acc << 6) | static_cast<std::uint32_t>(kDecode[static_cast<unsigned char>(text[i])]);
    bits += 6;
    // Emits a byte each time eight bits are collected and keeps the leftover bits in acc.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // The leftover bits must be zero. For example, "QR==" gives the 12 bits 010000 010001: the byte
  // 'A' is emitted, and the leftover 0001 fails, naming 'R' at offset 1.
  if (acc != 0) {
    auto last = static_cast<unsigned char>(text[data_len - 1]);
    return fail(symbol_error("Invalid last symbol", last, data_len - 1));
  }
  return out;
}

}  // namespace ostrel::backup

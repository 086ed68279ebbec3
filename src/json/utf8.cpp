#include "json/utf8.hpp"

#include <cstdint>

namespace ostrel {

namespace {

// Length of the valid sequence at s[i], or 0 when it is invalid (the maximal-subpart rule:
// the caller then skips the bytes that could have started a valid sequence).
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad_len) {
  auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t c = b(i);
  bad_len = 1;
  if (c < 0x80) return 1;
  std::size_t need;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad_len = k;
      return 0;
    }
    std::uint8_t d = b(i + k);
    std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      bad_len = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view in) {
  std::size_t bad = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t n = valid_sequence(in, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::optional<std::string> utf8_fault(std::string_view in) {
  std::size_t bad = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t n = valid_sequence(in, i, bad);
    if (n == 0) {
      // A valid lead byte whose sequence runs past the end: the text is cut, not wrong.
      auto lead = static_cast<std::uint8_t>(in[i]);
      if (lead >= 0xC2 && lead <= 0xF4 && i + bad == in.size()) {
        return "incomplete utf-8 byte sequence from index " + std::to_string(i);
      }
      return "invalid utf-8 sequence of " + std::to_string(bad) + " bytes from index " +
             std::to_string(i);
    }
    i += n;
  }
  return std::nullopt;
}

std::string sanitize_utf8(std::string_view in) {
  if (is_valid_utf8(in)) return std::string(in);
  std::string out;
  out.reserve(in.size() + 8);
  std::size_t bad = 0;
  for (std::size_t i = 0; i < in.size();) {
    std::size_t n = valid_sequence(in, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(in.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace ostrel

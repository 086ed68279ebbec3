/*
 * Converts body bytes in a declared charset to UTF-8 through GMime's iconv wrappers. A missing
 * charset, or a name meaning UTF-8 or ASCII, keeps valid bytes as they are. Other bytes are
 * converted, with Windows-1252 as the fallback for unknown charsets and invalid UTF-8, and results
 * pass through sanitize_utf8.
 */
#include "parser/charset.hpp"

#include <cerrno>
#include <string>

#include "json/utf8.hpp"
#include "parser/gmime_support.hpp"
#include "parser/header_block.hpp"

namespace ostrel::parser {

namespace {

constexpr std::string_view kFallbackCharset = "windows-1252";

bool is_utf8_name(std::string_view c) {
  std::string l = to_lower(c);
  // ASCII names count as UTF-8 because valid ASCII is valid UTF-8. Bytes above 0x7F are handled by
  // the validity checks in to_utf8.
  return l == "utf-8" || l == "utf8" || l == "us-ascii" || l == "ascii";
}

// Converts with iconv, replacing each byte it cannot read with U+FFFD. Empty when the charset
// is unknown to iconv.
std::optional<std::string> convert(std::string_view bytes, std::string_view charset) {
  std::string name(charset);
  iconv_t cd = g_mime_iconv_open("UTF-8", name.c_str());
  if (cd == (iconv_t)-1) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  char buf[16384];
  char* in = const_cast<char*>(bytes.data());
  size_t inleft = bytes.size();
  while (inleft > 0) {
    char* o = buf;
    size_t oleft = sizeof buf;
    size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r != static_cast<size_t>(-1)) continue;
    // E2BIG only means buf is full; its contents were appended above, so the loop carries on with
    // the same buffer emptied.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an unreadable or cut-off sequence; skip one byte.
    out += "\xEF\xBF\xBD";
    ++in;
    --inleft;
  }
  char* o = buf;
  size_t oleft = sizeof buf;
  // A call with no input writes out any shift-reset sequence a stateful converter still holds.
  iconv(cd, nullptr, nullptr, &o, &oleft);
  out.append(buf, static_cast<size_t>(o - buf));
  g_mime_iconv_close(cd);
  return out;
}

}  // namespace

std::string to_utf8(std::string_view bytes, std::string_view charset) {
  gmime_options();
  charset = trim(charset);
  if (charset.empty() || is_utf8_name(charset)) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    // A declared "utf…" name with invalid bytes is sanitized as UTF-8 rather than reread as
    // Windows-1252. "us-ascii" does not start with "utf", so it takes the fallback.
    if (!charset.empty() && to_lower(charset).starts_with("utf")) return sanitize_utf8(bytes);
    return sanitize_utf8(convert(bytes, kFallbackCharset).value_or(std::string(bytes)));
  }
  // An unknown charset name makes convert() return none, so the bytes are kept if they are valid
  // UTF-8 and otherwise read as Windows-1252.
  if (auto r = convert(bytes, charset)) return sanitize_utf8(*r);
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return sanitize_utf8(convert(bytes, kFallbackCharset).value_or(std::string(bytes)));
}

}  // namespace ostrel::parser

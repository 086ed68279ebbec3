/*
 * Normalises a media type string in one pass of a Cursor. The type and subtype are lower-cased
 * token runs split by "/". Each parameter after a ";" is rebuilt by parameter() as a lower-case
 * name, "=", and the value copied as written. Blanks and tabs around ";" are dropped, and the
 * output joins parameters with "; ". Every failure returns a message prefixed "mime parse error:
 * ".
 */
#include "smtp/media_type.hpp"

#include <cstring>

#include <fmt/format.h>

namespace ostrel::smtp {

namespace {

bool is_token(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // Tokens are printable ASCII other than space and the listed separators. Because c > 32,
  // strchr's match on the terminating NUL can't admit anything.
  return c > 32 && c < 127 && std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string error(std::string_view reason) {
  return "mime parse error: " + std::string(reason);
}

std::string invalid_token(std::string_view s, std::size_t i) {
  return error(fmt::format("an invalid token was encountered, 0x{:X} at position {}",
                           static_cast<unsigned char>(s[i]), i));
}

const std::string_view kNoSlash = "a slash (/) was missing between the type and subtype";
const std::string_view kNoEquals =
    "an equals sign (=) was missing between a parameter and its value";
const std::string_view kNoQuote = "a quote (\") was missing from a parameter value";

struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool end() const { return i >= s.size(); }
  char peek() const { return s[i]; }
  void skip_blanks() {
    while (!end() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
};

// One parameter after its ";": name=token or name="quoted".
Result<std::string, std::string> parameter(Cursor& c) {
  std::string out;
  while (!c.end() && is_token(c.peek())) out.push_back(lower(c.s[c.i++]));
  // A name that stops at the end, at a ";" or at a blank is reported as a missing "=", e.g.
  // "text/plain; charset".
  if (c.end() || c.peek() == ';' || c.peek() == ' ' || c.peek() == '\t') {
    return fail(error(kNoEquals));
  }
  // Any other stopping character, or "=" with no name before it, is reported by position, e.g.
  // "text/plain; =x" fails at the "=".
  if (c.peek() != '=' || out.empty()) return fail(invalid_token(c.s, c.i));
  out.push_back('=');
  ++c.i;
  if (!c.end() && c.peek() == '"') {
    std::size_t open = c.i++;
    while (!c.end() && c.peek() != '"') c.i += c.peek() == '\\' ? 2 : 1;
    if (c.end()) return fail(error(kNoQuote));
    ++c.i;
    out.append(c.s.substr(open, c.i - open));
  } else {
    std::size_t v = c.i;
    while (!c.end() && is_token(c.peek())) ++c.i;
    // An empty unquoted value is a missing value when the text ends here, and a bad character
    // otherwise.
    if (c.i == v) return fail(c.end() ? error(kNoEquals) : invalid_token(c.s, c.i));
    out.append(c.s.substr(v, c.i - v));
  }
  return out;
}

}  // namespace

Result<std::string, std::string> parse_media_type(std::string_view text) {
  Cursor c{text};
  std::string out;
  while (!c.end() && c.peek() != '/') {
    if (!is_token(c.peek())) return fail(invalid_token(text, c.i));
    out.push_back(lower(c.s[c.i++]));
  }
  if (c.end()) return fail(error(kNoSlash));
  if (out.empty()) return fail(invalid_token(text, c.i));
  out.push_back('/');
  ++c.i;
  std::size_t sub = c.i;
  while (!c.end() && is_token(c.peek())) out.push_back(lower(c.s[c.i++]));
  // An empty subtype at the end, e.g. "text/", is reported as a missing slash.
  if (c.i == sub) return fail(c.end() ? error(kNoSlash) : invalid_token(text, c.i));
  while (true) {
    c.skip_blanks();
    if (c.end()) break;
    // After the subtype or a parameter only blanks and ";" may follow, e.g. "text/plain x" fails
    // at the "x".
    if (c.peek() != ';') return fail(invalid_token(text, c.i));
    ++c.i;
    c.skip_blanks();
    // A trailing ";" with nothing after it is accepted and dropped from the output.
    if (c.end()) break;
    auto p = parameter(c);
    if (!p) return fail(std::move(p).error());
    out += "; ";
    out += *p;
  }
  return out;
}

}  // namespace ostrel::smtp

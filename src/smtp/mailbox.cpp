/*
 * Parses one mailbox string into an optional display name and an address. parse_mailbox trims
 * surrounding whitespace and, if the text doesn't end in ">", treats all of it as a bare address.
 * Otherwise it finds the first "<" outside quotes, parses the words before it as a phrase, and
 * parses the bracket contents as an address. parse_address checks the local@domain syntax first.
 * It then checks the local part's length in code points and the domain, either as written (LDH
 * labels or an IP literal) or after IDNA conversion through libidn2.
 */
#include "smtp/mailbox.hpp"

#include <arpa/inet.h>
#include <idn2.h>

#include <cstring>

namespace ostrel::smtp {

namespace {

constexpr std::string_view kInvalidInput = "Invalid input";

bool is_ws(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_atext(char ch) {
  auto c = static_cast<unsigned char>(ch);
  // Bytes from 0x80 up count as atom text, so UTF-8 local parts and names pass.
  if (c >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The c != 0 test is needed because strchr also matches the terminating NUL, which would
  // otherwise let a NUL byte count as atom text.
  return std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr && c != 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ws(s.back())) s.remove_suffix(1);
  return s;
}

// Atoms separated by single dots.
bool is_dot_atom(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '.') {
      // The index i + 1 is in range because the last character was already checked not to be a
      // dot.
      if (s[i + 1] == '.') return false;
    } else if (!is_atext(s[i])) {
      return false;
    }
  }
  return true;
}

// A quoted string starting at s[pos]; returns the position after the closing quote and the
// unescaped content, or npos when it does not close or holds a bare CR or LF.
std::size_t scan_quoted(std::string_view s, std::size_t pos, std::string* content) {
  for (std::size_t i = pos + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return i + 1;
    if (c == '\r' || c == '\n') return std::string_view::npos;
    if (c == '\\') {
      // A backslash at the very end leaves nothing to escape, so the string counts as unclosed.
      if (++i >= s.size()) return std::string_view::npos;
      c = s[i];
    }
    if (content) content->push_back(c);
  }
  return std::string_view::npos;
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  // Counts every byte that isn't a UTF-8 continuation byte, e.g. "jörg" is 5 bytes but 4 code
  // points.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool is_ip_literal(std::string_view inner) {
  unsigned char buf[16];
  std::string text(inner);
  // rfind at position 0 is a prefix test. Text after "IPv6:" must parse as an IPv6 address,
  // anything else as dotted IPv4, and buf's 16 bytes hold either.
  if (text.rfind("IPv6:", 0) == 0) return inet_pton(AF_INET6, text.c_str() + 5, buf) == 1;
  return inet_pton(AF_INET, text.c_str(), buf) == 1;
}

bool is_label(std::string_view l) {
  // Labels are 1 to 63 bytes of letters, digits and inner hyphens only.
  if (l.empty() || l.size() > 63) return false;
  auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  if (!alnum(l.front()) || !alnum(l.back())) return false;
  for (char c : l) {
    if (!alnum(c) && c != '-') return false;
  }
  return true;
}

bool is_valid_domain(std::string_view d) {
  if (d.empty() || d.size() > 254) return false;
  if (d.front() == '[') return d.back() == ']' && is_ip_literal(d.substr(1, d.size() - 2));
  std::size_t start = 0;
  while (true) {
    std::size_t dot = d.find('.', start);
    // An empty label from a leading, trailing or doubled dot fails here, and the last label runs
    // to the end through the npos-based length.
    if (!is_label(d.substr(start, dot - start))) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool domain_passes(std::string_view d) {
  if (is_valid_domain(d)) return true;
  char* ascii = nullptr;
  std::string text(d);
  // Reached only when the domain fails as written, e.g. with non-ASCII labels; the converted ASCII
  // form must then pass the same checks.
  int rc = idn2_to_ascii_8z(text.c_str(), &ascii, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  bool ok = rc == IDN2_OK && ascii && is_valid_domain(ascii);
  idn2_free(ascii);
  return ok;
}

bool is_domain_literal(std::string_view d) {
  // Brackets around printable ASCII other than "[", "]" and "\". An empty "[]" passes this form
  // check and is then decided by domain_passes.
  if (d.size() < 2 || d.front() != '[' || d.back() != ']') return false;
  for (char ch : d.substr(1, d.size() - 2)) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 33 || c == '[' || c == ']' || c == '\\' || c == 127) return false;
  }
  return true;
}

// local@domain, checked first for its form, then for the limits of its two halves.
Result<std::string, std::string> parse_address(std::string_view s) {
  std::size_t at;
  if (!s.empty() && s.front() == '"') {
    at = scan_quoted(s, 0, nullptr);
    // A quoted local part must be followed directly by "@", e.g. "\"a b\"@x" has its closing quote
    // at index 4, so scan_quoted returns 5 and s[5] is "@".
    if (at == std::string_view::npos || at >= s.size() || s[at] != '@') {
      return fail(std::string(kInvalidInput));
    }
  } else {
    // For unquoted addresses the first "@" splits, so any later "@" becomes part of the domain and
    // must pass the domain checks.
    at = s.find('@');
    if (at == std::string_view::npos || !is_dot_atom(s.substr(0, at))) {
      return fail(std::string(kInvalidInput));
    }
  }
  std::string_view local = s.substr(0, at);
  std::string_view domain = s.substr(at + 1);
  if (!is_dot_atom(domain) && !is_domain_literal(domain)) return fail(std::string(kInvalidInput));
  auto n = code_points(local);
  // The length is counted in code points, so 64 multi-byte characters still pass; a quoted local
  // part's quotes are included in the count.
  if (n < 1 || n > 64) return fail(std::string("Invalid email user"));
  if (!domain_passes(domain)) return fail(std::string("Invalid email domain"));
  // The address is returned exactly as written, with its quotes and escapes kept.
  return std::string(s);
}

// The words before "<": atoms (dots allowed) and quoted strings, joined by one blank.
Result<std::string, std::string> parse_phrase(std::string_view s) {
  std::string name;
  std::size_t p = 0;
  while (true) {
    while (p < s.size() && is_ws(s[p])) ++p;
    if (p >= s.size()) break;
    std::string word;
    if (s[p] == '"') {
      std::size_t end = scan_quoted(s, p, &word);
      if (end == std::string_view::npos) return fail(std::string(kInvalidInput));
      p = end;
    } else {
      std::size_t start = p;
      while (p < s.size() && (is_atext(s[p]) || s[p] == '.')) ++p;
      if (p == start) return fail(std::string(kInvalidInput));
      word = s.substr(start, p - start);
    }
    // Words are joined by exactly one blank whatever whitespace separated them, and quoted content
    // arrives already unescaped.
    if (!name.empty()) name.push_back(' ');
    name += word;
  }
  return name;
}

}  // namespace

Result<Mailbox, std::string> parse_mailbox(std::string_view text) {
  std::string_view t = trim(text);
  if (t.empty()) return fail(std::string(kInvalidInput));
  // Without a trailing ">" the whole text is parsed as a bare address, so "Ann <a@b> x" fails as
  // an address.
  if (t.back() != '>') {
    auto addr = parse_address(t);
    if (!addr) return fail(std::move(addr).error());
    return Mailbox{std::nullopt, std::move(addr).value()};
  }
  // The angle address starts at the first "<" outside a quoted string.
  std::size_t lt = std::string_view::npos;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"') {
      i = scan_quoted(t, i, nullptr);
      if (i == std::string_view::npos) return fail(std::string(kInvalidInput));
      // scan_quoted returns the index after the closing quote, and stepping back one lets the
      // loop's ++i land there.
      --i;
    } else if (t[i] == '<') {
      lt = i;
      break;
    }
  }
  if (lt == std::string_view::npos) return fail(std::string(kInvalidInput));
  auto name = parse_phrase(t.substr(0, lt));
  if (!name) return fail(std::move(name).error());
  // Takes everything between the first outside "<" and the final ">", e.g. "Ann <a@b>" has lt 4
  // and gives "a@b".
  auto addr = parse_address(t.substr(lt + 1, t.size() - lt - 2));
  if (!addr) return fail(std::move(addr).error());
  Mailbox m{std::nullopt, std::move(addr).value()};
  // An empty phrase, e.g. from "<a@b>", leaves name unset, the same as a bare address.
  if (!name->empty()) m.name = std::move(name).value();
  return m;
}

}  // namespace ostrel::smtp

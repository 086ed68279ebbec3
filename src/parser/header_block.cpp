/*
 * Finds the header fields of raw bytes without copying any value. parse_header_block walks line by
 * line: line_end and content_end give each line's bounds with or without its CR, and colon_of
 * recognises a field line. For each field it records the name and the byte range of the value, and
 * it stretches the last field's range over continuation lines. Scanning stops at the first empty
 * line, at a line that is neither field nor continuation, or at the end bound. Callers read those
 * ranges with find_last, unfold, iequals and trim.
 */
#include "parser/header_block.hpp"

#include <algorithm>

namespace ostrel::parser {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// End of the line that starts at `pos` (the index of its '\n', or `end`).
std::size_t line_end(std::string_view data, std::size_t pos, std::size_t end) {
  // Searching a view cut at `end` keeps a header block inside its part: with end 50 and the next
  // '\n' at 60, the line ends at 50.
  std::size_t n = data.substr(0, end).find('\n', pos);
  return n == std::string_view::npos ? end : n;
}

// The line's content end, without a trailing CR.
std::size_t content_end(std::string_view data, std::size_t from, std::size_t eol) {
  return (eol > from && data[eol - 1] == '\r') ? eol - 1 : eol;
}

// A field name: printable bytes without blanks, then optional blanks, then ':'.
std::optional<std::size_t> colon_of(std::string_view line) {
  std::size_t colon = line.find(':');
  // A colon at index 0 would mean an empty name, so ": x" is not a field.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view name = line.substr(0, colon);
  while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    // Bytes up to 32 and byte 127 are controls or space, so "Sub ject:" fails here, although
    // blanks just before the colon were stripped above.
    if (u <= 32 || u == 127) return std::nullopt;
  }
  return colon;
}

}  // namespace

HeaderBlock parse_header_block(std::string_view data, std::size_t begin, std::size_t end) {
  HeaderBlock block{{}, end};
  std::size_t pos = begin;
  while (pos < end) {
    std::size_t eol = line_end(data, pos, end);
    std::size_t cend = content_end(data, pos, eol);
    std::size_t next = eol < end ? eol + 1 : end;
    std::string_view line = data.substr(pos, cend - pos);
    if (line.empty()) {
      block.body_begin = next;
      return block;
    }
    // A blank-led line before any field goes to colon_of instead, which rejects it, so it starts
    // the body.
    if (is_blank(line.front()) && !block.fields.empty()) {
      block.fields.back().value_end = cend;
    } else if (auto colon = colon_of(line)) {
      std::string_view name = trim(line.substr(0, *colon));
      block.fields.push_back({std::string(name), pos + *colon + 1, cend});
    } else {
      // A non-field line is itself the first body line, unlike the empty line, which is skipped.
      block.body_begin = pos;
      return block;
    }
    pos = next;
  }
  block.body_begin = end;
  return block;
}

const HeaderField* find_last(const std::vector<HeaderField>& fields, std::string_view name) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (iequals(it->name, name)) return &*it;
  }
  return nullptr;
}

std::string unfold(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lx = static_cast<unsigned char>(x), ly = static_cast<unsigned char>(y);
           // Only ASCII letters fold; bytes of 128 and above must match exactly.
           if (lx >= 'A' && lx <= 'Z') lx += 32;
           if (ly >= 'A' && ly <= 'Z') ly += 32;
           return lx == ly;
         });
}

std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace ostrel::parser

#pragma once
// A block of header fields as it stands in the raw bytes: each field's name and the byte range
// of its raw value. Shared by the MIME walk and by the list fetch, which reads header blocks
// alone.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::parser {

struct HeaderField {
  std::string name;         // as written, without surrounding blanks
  std::size_t value_begin;  // just after the colon
  std::size_t value_end;    // end of the field's last line, before its line break
};

struct HeaderBlock {
  std::vector<HeaderField> fields;
  std::size_t body_begin;  // first byte after the empty line (or the end of the data)
};

// Reads the header fields of `data` from `begin` up to `end`. The block ends at an empty line, at
// a line that is neither a field nor a continuation, or at `end`. Lines may end in CRLF or LF.
HeaderBlock parse_header_block(std::string_view data, std::size_t begin, std::size_t end);
inline HeaderBlock parse_header_block(std::string_view data) {
  return parse_header_block(data, 0, data.size());
}

// The last field with that name, letters of either case; null when there is none.
const HeaderField* find_last(const std::vector<HeaderField>& fields, std::string_view name);

// The raw value bytes of a field, folding line breaks included.
inline std::string_view raw_value(std::string_view data, const HeaderField& f) {
  return data.substr(f.value_begin, f.value_end - f.value_begin);
}

// The value with its folding line breaks removed (RFC 5322 unfolding).
std::string unfold(std::string_view raw);

bool iequals(std::string_view a, std::string_view b);
std::string to_lower(std::string_view s);
std::string_view trim(std::string_view s);

}  // namespace ostrel::parser

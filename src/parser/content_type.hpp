#pragma once
// Content-Type and Content-Disposition values: a type, an optional subtype and parameters.
// Type, subtype and parameter names are lower case; parameter values are decoded (RFC 2231
// continuations and charsets, encoded words) to UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::parser {

struct ContentType {
  std::string type;
  std::optional<std::string> subtype;  // none for "text" written without "/…"
  std::vector<std::pair<std::string, std::string>> params;

  // The first parameter of that name (lower case); none when absent.
  const std::string* param(std::string_view name) const;
};

// None when the value holds no type.
std::optional<ContentType> parse_content_type(std::string_view raw_value);

}  // namespace ostrel::parser

/*
 * Renders texts and lists for log lines. log_quoted wraps a text in double quotes and escapes it
 * byte by byte, quoted_list runs each item through it, and number_list joins unsigned integers
 * unquoted.
 */
#include "commands/log_text.hpp"

#include <fmt/format.h>

namespace ostrel::commands {

std::string log_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", u);
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += log_quoted(items[i]);
  }
  return out + "]";
}

std::string number_list(const std::vector<std::uint32_t>& items) {
  return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace ostrel::commands

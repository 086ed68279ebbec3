/*
 * Formats values for log lines. quoted escapes a text byte by byte, and the list and optional
 * writers wrap its output or use fmt's join.
 */
#include "log/debug_format.hpp"

#include <fmt/format.h>

namespace ostrel::log {

std::string quoted(std::string_view s) {
  std::string out = "\"";
  // Works on bytes, so multi-byte UTF-8 passes through unchanged and only ASCII control bytes are
  // escaped.
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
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
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out.push_back(ch);
        }
    }
  }
  out += "\"";
  return out;
}

std::string quoted_list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before every item except the first.
    if (i) out += ", ";
    out += quoted(items[i]);
  }
  return out + "]";
}

std::string number_list(const std::vector<std::uint32_t>& items) {
  return fmt::format("[{}]", fmt::join(items, ", "));
}

std::string optional_quoted(const std::optional<std::string>& v) {
  return v ? "Some(" + quoted(*v) + ")" : "None";
}

std::string optional_flag(const std::optional<bool>& v) {
  if (!v) return "None";
  return *v ? "Some(true)" : "Some(false)";
}

}  // namespace ostrel::log

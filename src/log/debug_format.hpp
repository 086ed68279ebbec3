#pragma once
// How log lines write values: a text in double quotes with escapes, a list of such texts in
// square brackets, and optional values as None or Some(…).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::log {

// "\"…\"" with \" \\ \n \r \t \0 and \u{…} for other control characters.
std::string quoted(std::string_view s);
// ["a", "b"]; [] when empty.
std::string quoted_list(const std::vector<std::string>& items);
// [1, 2, 3]; [] when empty.
std::string number_list(const std::vector<std::uint32_t>& items);
// None, or Some("…") with the quoted text.
std::string optional_quoted(const std::optional<std::string>& v);
// None, Some(true) or Some(false).
std::string optional_flag(const std::optional<bool>& v);

}  // namespace ostrel::log

#pragma once
// How command log lines write texts and lists: texts quoted, with backslash, double quote and
// control characters escaped; lists in square brackets separated by ", ".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::commands {

std::string log_quoted(std::string_view s);
std::string quoted_list(const std::vector<std::string>& items);
std::string number_list(const std::vector<std::uint32_t>& items);

}  // namespace ostrel::commands

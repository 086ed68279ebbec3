#pragma once
// What the main window may call of the shell's operations. The program's own commands need no
// grant.

#include <string_view>

namespace ostrel::shell {

bool is_admitted(std::string_view key, std::string_view window_label);
std::string refusal_text(std::string_view key);

}  // namespace ostrel::shell

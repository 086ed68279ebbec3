#pragma once
#include "dispatch/command.hpp"

namespace ostrel::commands {

// window_set_unread_badge.
void add_window_commands(CommandTable& table);

}  // namespace ostrel::commands

#pragma once

#include "dispatch/command.hpp"

namespace ostrel::commands {

// The message view's commands: the reader's view of a message, saving and importing messages,
// one-click unsubscribe.
void add_message_commands(CommandTable& table);

}  // namespace ostrel::commands

#pragma once

#include "dispatch/command.hpp"

namespace ostrel::commands {

// The IMAP commands of the mailbox subsystem.
void add_imap_commands(CommandTable& table);

}  // namespace ostrel::commands

#pragma once

#include "dispatch/command.hpp"

namespace ostrel::commands {

// List fetches, folder list and status, folder changes, flag changes and the move.
void add_mailbox_commands(CommandTable& table);
// imap_idle_start and imap_idle_stop.
void add_idle_commands(CommandTable& table);

}  // namespace ostrel::commands

#pragma once
#include "dispatch/command.hpp"

namespace ostrel::commands {

// secrets_save, secrets_load, secrets_delete.
void add_secrets_commands(CommandTable& table);

}  // namespace ostrel::commands

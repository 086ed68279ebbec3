#pragma once
#include "dispatch/command.hpp"

namespace ostrel::commands {

// backup_seal, backup_unseal, backup_write_file, backup_read_file: they fail with bare texts.
void add_backup_commands(CommandTable& table);

}  // namespace ostrel::commands

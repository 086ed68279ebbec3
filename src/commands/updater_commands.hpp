#pragma once
#include "dispatch/command.hpp"

namespace ostrel::commands {

// updater_status, updater_stage, updater_apply.
void add_updater_commands(CommandTable& table);

}  // namespace ostrel::commands

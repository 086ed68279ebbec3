#pragma once
#include "dispatch/command.hpp"

namespace ostrel::commands {

// ping, app_quit, get_logs_dir, get_database_url, log_frontend.
void add_app_commands(CommandTable& table);

}  // namespace ostrel::commands

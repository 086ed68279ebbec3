#pragma once

#include "dispatch/command.hpp"

namespace ostrel::commands {

// smtp_send, smtp_test_connection, resend_send, resend_send_template, resend_list_templates.
void add_send_commands(CommandTable& table);

}  // namespace ostrel::commands

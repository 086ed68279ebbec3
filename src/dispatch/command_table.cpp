/*
 * Builds the program's command table once by letting each command family append its entries, and
 * finds commands by exact name.
 */
#include <algorithm>

#include "commands/app_commands.hpp"
#include "commands/backup_commands.hpp"
#include "commands/imap_commands.hpp"
#include "commands/mailbox_commands.hpp"
#include "commands/message_commands.hpp"
#include "commands/secrets_commands.hpp"
#include "commands/send_commands.hpp"
#include "commands/updater_commands.hpp"
#include "commands/window_commands.hpp"
#include "dispatch/command.hpp"

namespace ostrel {

namespace {

CommandTable build_table() {
  CommandTable table;
  commands::add_app_commands(table);
  commands::add_secrets_commands(table);
  commands::add_backup_commands(table);
  commands::add_updater_commands(table);
  commands::add_window_commands(table);
  commands::add_imap_commands(table);
  commands::add_message_commands(table);
  commands::add_mailbox_commands(table);
  commands::add_idle_commands(table);
  commands::add_send_commands(table);
  return table;
}

}  // namespace

const CommandTable& command_table() {
  // A function-local static, so it is built on the first call and kept for the program's life; the
  // pointers find_command returns stay valid that long.
  static const CommandTable table = build_table();
  return table;
}

const CommandSpec* find_command(const CommandTable& table, std::string_view name) {
  // A linear scan that returns the first match, so if two families add the same name, the one
  // added earlier in build_table wins.
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const CommandSpec& c) { return c.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace ostrel

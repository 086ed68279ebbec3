#include <algorithm>

#include "commands/app_commands.hpp"
#include "commands/imap_commands.hpp"
#include "commands/send_commands.hpp"
#include "dispatch/command.hpp"

namespace ostrel {

namespace {

CommandTable build_table() {
  CommandTable table;
  commands::add_app_commands(table);
  commands::add_imap_commands(table);
  commands::add_send_commands(table);
  return table;
}

}  // namespace

const CommandTable& command_table() {
  static const CommandTable table = build_table();
  return table;
}

const CommandSpec* find_command(const CommandTable& table, std::string_view name) {
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const CommandSpec& c) { return c.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace ostrel

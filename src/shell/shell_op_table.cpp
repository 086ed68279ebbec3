/*
 * Builds the operation table once, on first use, from the window and SQL groups; find_shell_op
 * scans it linearly and returns the first matching key, or null.
 */
#include <algorithm>

#include "shell/shell_ops.hpp"

namespace ostrel::shell {

const ShellOpTable& shell_op_table() {
  static const ShellOpTable table = [] {
    ShellOpTable t;
    add_window_ops(t);
    add_sql_ops(t);
    return t;
  }();
  return table;
}

const ShellOp* find_shell_op(std::string_view key) {
  const auto& t = shell_op_table();
  auto it = std::find_if(t.begin(), t.end(), [&](const ShellOp& op) { return op.key == key; });
  return it == t.end() ? nullptr : &*it;
}

}  // namespace ostrel::shell

/*
 * Finds the running executable by reading the /proc/self/exe link, and reports a config error with
 * the system's message when the link cannot be read.
 */
#include "lib/exe_path.hpp"

namespace ostrel {

Result<std::filesystem::path> current_exe_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return AppError::config("current_exe: " + os_error_message(ec));
  return p;
}

}  // namespace ostrel

/*
 * Derives the updater's file locations from the running executable, read through the Linux
 * /proc/self/exe link, and tests whether the executable's folder takes new files.
 */
#include "updater/paths.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "lib/data_folder.hpp"
#include "lib/text_path.hpp"

namespace fs = std::filesystem;

namespace ostrel::updater {

Result<fs::path> current_exe_path() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return AppError::config("current_exe: " + os_error_message(ec));
  return p;
}

bool dir_is_writable(const fs::path& path) {
  fs::path dir = path.parent_path();
  if (dir.empty()) return false;
  fs::path probe = dir / kWriteProbeName;
  // O_NOFOLLOW makes open fail on a symlink at the probe name instead of writing through it.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // A probe that cannot be removed stays behind; the folder still took a new file.
  ::unlink(probe.c_str());
  return true;
}

fs::path old_exe_path(const fs::path& path) {
  // Appends rather than replaces the extension: /opt/app/ostrel becomes /opt/app/ostrel.old.
  return fs::path(path.native() + ".old");
}

fs::path staging_folder_of(const fs::path& exe) {
  fs::path parent = exe.parent_path();
  // A bare file name such as ostrel has no parent, so the caller gets an empty path.
  if (parent.empty()) return {};
  return data_folder_for(parent) / kStagingFolderName;
}

Result<fs::path> staging_dir(const fs::path& exe) {
  fs::path dir = staging_folder_of(exe);
  if (dir.empty()) return AppError::config("executable has no parent directory");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return AppError::config("create " + path_to_text(dir) + ": " + os_error_message(ec));
  return dir;
}

}  // namespace ostrel::updater

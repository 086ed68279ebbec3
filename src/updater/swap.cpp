#include "updater/swap.hpp"

#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel::updater {

std::error_code rename_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return ec;
}

Status swap_in_staged(const fs::path& exe, const std::string& staged_path, StagedUpdates& staged,
                      const RenameFile& rename) {
  if (!dir_is_writable(exe)) return AppError::config("the folder holding Ostrel is not writable");
  std::error_code ec;
  if (!fs::exists(fs::status(staged_path, ec)) || ec)
    return AppError::config("staged update missing: " + staged_path);
  auto file = confirm_staged(staged, staging_folder_of(exe), staged_path);
  if (!file) return file.error();

  const fs::path old = old_exe_path(exe);
  fs::remove(old, ec);  // none there, or in the way: the rename below replaces it
  if (auto err = rename(exe, old)) {
    return AppError::config("could not move the current executable: " + os_error_message(err));
  }
  if (auto err = rename(*file, exe)) {
    rename(old, exe);  // if this fails too, the rollback copy is all that is left
    return AppError::config("could not put the new executable in place: " + os_error_message(err));
  }
  staged.forget(*file);
  return ok_status();
}

}  // namespace ostrel::updater

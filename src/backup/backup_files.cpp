/*
 * Reads and writes backup files and turns OS error codes into the texts "write {path}: …" and
 * "read {path}: …". When the write target is a symlink, the write goes to the link's real path, so
 * the link itself stays in place. A file that is read is refused unless its contents are valid
 * UTF-8.
 */
#include "backup/backup_files.hpp"

#include <filesystem>

#include "dispatch/app_error.hpp"
#include "json/utf8.hpp"
#include "lib/whole_file.hpp"

namespace ostrel::backup {

namespace {

namespace fs = std::filesystem;

std::string os_text(int err) {
  return os_error_message(std::error_code(err, std::system_category()));
}

// A link chosen as the target is written through, as opening the path would, and stays a link.
fs::path through_link(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(target, ec)) return target;
  fs::path real = fs::canonical(target, ec);
  // If canonical fails, for example on a dangling link, the link path itself is written.
  return ec ? target : real;
}

}  // namespace

Result<Unit, std::string> backup_write_file(const std::string& path, std::string_view contents) {
  if (int err = replace_file(through_link(fs::path(path)), contents)) {
    return fail("write " + path + ": " + os_text(err));
  }
  return Unit{};
}

Result<std::string, std::string> backup_read_file(const std::string& path) {
  std::string text;
  if (int err = read_whole_file(fs::path(path), text))
    return fail("read " + path + ": " + os_text(err));
  if (!is_valid_utf8(text)) return fail("read " + path + ": stream did not contain valid UTF-8");
  return text;
}

}  // namespace ostrel::backup

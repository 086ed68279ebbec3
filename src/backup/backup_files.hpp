#pragma once
// Moving a sealed backup to and from disk, with the commands' bare error texts.

#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::backup {

// Writes contents as they are (no byte-order mark, no line end). The bytes go to a new file
// beside the target, reach the disk, and are renamed over it, so a failure never leaves a
// truncated backup; an existing target keeps its permissions. Fails with
// "write {path}: {os description}".
Result<Unit, std::string> backup_write_file(const std::string& path, std::string_view contents);

// The whole file as text. Fails with "read {path}: {os description}", or with
// "stream did not contain valid UTF-8" as the description.
Result<std::string, std::string> backup_read_file(const std::string& path);

}  // namespace ostrel::backup

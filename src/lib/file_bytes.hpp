#pragma once
// Whole-file reads and writes with the operating system's error text ("io: …").

#include <string>

#include "dispatch/result.hpp"

namespace ostrel {

Result<std::string> read_file_bytes(const std::string& path);

// Creates the file or replaces its contents; the folder that holds it must exist.
Status write_file_bytes(const std::string& path, std::string_view bytes);

}  // namespace ostrel

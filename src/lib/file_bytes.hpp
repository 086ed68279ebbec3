#pragma once
// Reading a whole local file, with the operating system's description on failure.

#include <string>

#include "dispatch/result.hpp"

namespace ostrel {

// AppError::Io ("No such file or directory (os error 2)", …) when the file cannot be read; an
// empty path fails like any other.
Result<std::string> read_file_bytes(const std::string& path);

}  // namespace ostrel

#pragma once
#include <filesystem>

#include "dispatch/result.hpp"

namespace ostrel {

// Full path of the running executable ("current_exe: " and the system's text on failure).
Result<std::filesystem::path> current_exe_path();

}  // namespace ostrel

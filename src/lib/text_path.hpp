#pragma once
#include <filesystem>
#include <string>

namespace ostrel {

// A path as UTF-8 text; bytes the path cannot represent as text become U+FFFD.
std::string path_to_text(const std::filesystem::path& p);

}  // namespace ostrel

/*
 * Converts a path's native bytes to UTF-8 text, with invalid sequences replaced by U+FFFD.
 */
#include "lib/text_path.hpp"

#include "json/utf8.hpp"

namespace ostrel {

std::string path_to_text(const std::filesystem::path& p) {
  return sanitize_utf8(p.native());
}

}  // namespace ostrel

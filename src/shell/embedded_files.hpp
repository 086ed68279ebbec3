#pragma once
// The front-end files carried in the executable, Brotli-compressed, keyed by URL path.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::shell {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/index-….js"
  const unsigned char* data;
  std::size_t size;           // stored (compressed) bytes
  std::size_t original_size;  // served bytes
};

// Generated at build time from the front-end build.
std::span<const EmbeddedFile> embedded_files();
// "'sha256-…'" sources of every embedded script, for the page's policy.
std::span<const std::string_view> embedded_script_hashes();

// Looks a request path up: itself, then with ".html", then with "/index.html", then
// "/index.html". Null only when the table has no start page.
const EmbeddedFile* lookup_file(std::span<const EmbeddedFile> files, std::string_view path);
Result<std::string> decompress(const EmbeddedFile& file);
std::string_view content_type_for(std::string_view path);

}  // namespace ostrel::shell

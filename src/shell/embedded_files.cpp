/*
 * Resolves a request path to an embedded front-end file, inflates its Brotli bytes and names the
 * content type to serve it with. Lookup scans linearly through candidate paths and falls back to
 * the start page, so unknown routes still load the page.
 */
#include "shell/embedded_files.hpp"

#include <array>
#include <utility>

#include <brotli/decode.h>

namespace ostrel::shell {

namespace {

const EmbeddedFile* find_exact(std::span<const EmbeddedFile> files, std::string_view path) {
  for (const auto& f : files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

}  // namespace

const EmbeddedFile* lookup_file(std::span<const EmbeddedFile> files, std::string_view path) {
  std::string p(path);
  // "about" becomes "/about" and is tried as "/about", "/about.html" and "/about/index.html".
  if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
  // Trailing slashes are trimmed only for the index candidate, so "/docs/" finds
  // "/docs/index.html" and "/" finds "/index.html".
  std::string trimmed = p;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  for (const std::string& candidate :
       {p, p + ".html", (trimmed == "/" ? std::string() : trimmed) + "/index.html"}) {
    if (auto* f = find_exact(files, candidate)) return f;
  }
  return find_exact(files, "/index.html");
}

Result<std::string> decompress(const EmbeddedFile& file) {
  // The output is sized to the recorded original size, and any other decoded length counts as
  // corruption.
  std::string out(file.original_size, '\0');
  std::size_t decoded = out.size();
  auto status = BrotliDecoderDecompress(file.size, file.data, &decoded,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.original_size) {
    return AppError::io("embedded file " + std::string(file.path) + " is corrupt");
  }
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".txt", "text/plain"},
  }};
  for (auto [ext, type] : kTypes) {
    // Suffixes are compared case-sensitively, so "logo.PNG" is served as application/octet-stream.
    if (path.ends_with(ext)) return type;
  }
  return "application/octet-stream";
}

}  // namespace ostrel::shell

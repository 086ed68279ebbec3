#pragma once
// Whole-file reads and replacements. Both answer the errno of the first failing step, or 0.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Writes `contents` to a new file beside `target`, flushes it to disk and renames it over
// `target`, so `target` only ever holds a whole file; the new file never outlives a failure.
// `mode` sets its permissions; without one an existing regular target keeps its own and a new
// file gets the default the umask leaves.
int replace_file(const std::filesystem::path& target, std::string_view contents,
                 std::optional<mode_t> mode = std::nullopt);

// Appends the file's bytes to `out`. With `follow_links` false a link at `path` is refused.
int read_whole_file(const std::filesystem::path& path, std::string& out, bool follow_links = true);

}  // namespace ostrel

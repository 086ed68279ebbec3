#pragma once
// The process's one log: standard output plus the rotating "Ostrel.log" in the log folder.
// Records carry a target ("ostrel_lib::imap::pool", "frontend", …); records written before the
// file opens are kept and reach the file when it does.

#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "dispatch/result.hpp"

namespace ostrel::log {

enum class Level { Error, Warn, Info, Debug, Trace };

// Info everywhere; Warn for the protocol, TLS and database layers.
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

// Opens "Ostrel.log" in `dir` (made when missing) with the size limit and rotation rules.
Status open_file(const std::filesystem::path& dir);
void flush();
// Sends the console copy to standard error (the developer tool keeps standard output for its
// answers). Call before the first record.
void console_to_stderr();

std::string_view level_name(Level level);

template <class... A>
void error(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  write(Level::Error, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  if (enabled(Level::Warn, target))
    write(Level::Warn, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  if (enabled(Level::Info, target))
    write(Level::Info, target, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void debug(std::string_view target, fmt::format_string<A...> f, A&&... a) {
  if (enabled(Level::Debug, target)) {
    write(Level::Debug, target, fmt::format(f, std::forward<A>(a)...));
  }
}

}  // namespace ostrel::log

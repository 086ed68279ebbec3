/*
 * Builds desktop-entry text and writes files so that a reader sees either the old content or the
 * new. An Exec value goes through two layers in a fixed order: exec_argument applies the Exec
 * quoting, then escape_value applies the general string escaping. desktop_entry_text does both, so
 * callers pass the raw path. The directory helpers work out the user's data and config folders
 * from the environment.
 */
#include "shell/desktop_entry.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace ostrel::shell {

std::string exec_argument(const std::string& arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // Field codes start with "%", so a literal one is doubled.
  std::string out;
  for (char c : quoted) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string escape_value(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string desktop_entry_text(const DesktopEntry& e) {
  std::string t = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  t += "Name=" + escape_value(e.name) + "\n";
  // The order of the two layers matters: a path a\b becomes "a\\b" after the quoting and carries
  // four backslashes after the escaping.
  t += "Exec=" + escape_value(exec_argument(e.exec.string())) + "\n";
  if (!e.icon.empty()) t += "Icon=" + escape_value(e.icon) + "\n";
  if (!e.startup_wm_class.empty()) t += "StartupWMClass=" + escape_value(e.startup_wm_class) + "\n";
  for (const auto& [k, v] : e.extra) t += k + "=" + escape_value(v) + "\n";
  return t;
}

namespace {

Result<fs::path> base_dir(const char* variable, const char* fallback_under_home) {
  const char* v = std::getenv(variable);
  // Only an absolute value counts. An empty or relative value such as "data" falls back to HOME
  // plus the fallback, e.g. /home/u/.local/share.
  if (v && *v == '/') return fs::path(v);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return AppError::config(std::string(variable) + ": HOME is not set");
  return fs::path(home) / fallback_under_home;
}

}  // namespace

Result<fs::path> user_data_dir() {
  return base_dir("XDG_DATA_HOME", ".local/share");
}

Result<fs::path> user_config_dir() {
  return base_dir("XDG_CONFIG_HOME", ".config");
}

Status write_file_replacing(const fs::path& path, const std::string& bytes) {
  fs::path tmp = path;
  // The temporary file, e.g. x.desktop.tmp-4242, sits in the target's own directory, so the rename
  // replaces the target in one step.
  tmp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      return AppError::io("cannot write " + tmp.string());
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return AppError::io(ec);
  }
  return Unit{};
}

}  // namespace ostrel::shell

/*
 * Keeps one log file whose size is tracked in size_, so a write can decide to rotate without
 * asking the filesystem each time. open() creates the folder, then either rotates a file left over
 * at the limit or prunes old set-aside files, and finally opens the current file for appending.
 * rotate() closes the file, prunes down to keep-1 set-aside files, renames the current file to a
 * time-stamped name (or deletes it when keep is zero) and reopens it empty. set_aside_files()
 * finds set-aside files by base prefix and extension and sorts them by name.
 */
#include "log/rotating_file.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace fs = std::filesystem;

namespace ostrel::log {

RotatingFile::RotatingFile(RotationRules rules) : rules_(std::move(rules)) {}

RotatingFile::~RotatingFile() {
  if (file_) std::fclose(file_);
}

fs::path RotatingFile::current_path() const {
  return rules_.dir / (rules_.base + rules_.extension);
}

Status RotatingFile::open() {
  std::error_code ec;
  fs::create_directories(rules_.dir, ec);
  if (ec) return AppError::io(ec);
  auto path = current_path();
  auto existing = fs::file_size(path, ec);
  // A missing file makes file_size fail, which leads to pruning only. The existing > 0 test stops
  // an empty file from rotating when max_bytes is 0.
  if (!ec && existing >= rules_.max_bytes && existing > 0) {
    size_ = existing;
    rotate();
  } else {
    prune(rules_.keep);
  }
  // When rotate() ran, it has already reopened the file, so only the other branch opens it here.
  // If rotate's fopen failed, file_ is still null and this tries again in append mode.
  if (!file_) {
    file_ = std::fopen(path.c_str(), "ab");
    if (!file_) return AppError::io(std::error_code(errno, std::system_category()));
    // Appending continues after what is already there, so those bytes count toward the limit.
    size_ = fs::file_size(path, ec);
    if (ec) size_ = 0;
  }
  return ok_status();
}

void RotatingFile::write(std::string_view line) {
  // The size_ > 0 test lets a line longer than max_bytes go into an empty file instead of rotating
  // again. With max 100, size 90 and a 20-byte line, the file rotates and size_ ends at 20.
  if (size_ > 0 && size_ + line.size() > rules_.max_bytes) rotate();
  // When rotate() could not reopen the file, the line is dropped.
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  size_ += line.size();
}

void RotatingFile::flush() {
  if (file_) std::fflush(file_);
}

std::vector<fs::path> RotatingFile::set_aside_files() const {
  std::vector<fs::path> out;
  std::error_code ec;
  std::string prefix = rules_.base + "_";
  for (const auto& entry : fs::directory_iterator(rules_.dir, ec)) {
    auto name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(rules_.extension)) out.push_back(entry.path());
  }
  // The time stamp in the name sorts like the time itself.
  std::sort(out.begin(), out.end());
  return out;
}

fs::path RotatingFile::set_aside_name() const {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
  // Raises the millisecond field until a free name turns up, so two rotations in the same
  // millisecond get consecutive numbers.
  for (long bump = 0;; ++bump) {
    char name[128];
    std::snprintf(name, sizeof name, "%s_%s-%03ld%s", rules_.base.c_str(), stamp, ms + bump,
                  rules_.extension.c_str());
    fs::path p = rules_.dir / name;
    if (!fs::exists(p)) return p;
  }
}

void RotatingFile::prune(std::size_t allowed) {
  auto files = set_aside_files();
  std::error_code ec;
  while (files.size() > allowed) {
    fs::remove(files.front(), ec);
    files.erase(files.begin());
  }
}

void RotatingFile::rotate() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // Pruning to keep-1 makes room for the file about to be set aside, so keep files remain
  // afterwards. With keep 0, every set-aside file is removed.
  prune(rules_.keep > 0 ? rules_.keep - 1 : 0);
  std::error_code ec;
  auto path = current_path();
  if (rules_.keep > 0) {
    fs::rename(path, set_aside_name(), ec);
  } else {
    fs::remove(path, ec);
  }
  // "wb" opens the current path truncated, which matches size_ restarting at zero.
  file_ = std::fopen(path.c_str(), "wb");
  size_ = 0;
}

}  // namespace ostrel::log

#pragma once
// The log file with its size limit: a write that would take a non-empty file past the limit
// first sets the file aside under a time-stamped name; at most `keep` set-aside files remain.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/result.hpp"

namespace ostrel::log {

struct RotationRules {
  std::filesystem::path dir;
  std::string base = "Ostrel";
  std::string extension = ".log";
  std::uint64_t max_bytes = 2'000'000;
  std::size_t keep = 5;
};

class RotatingFile {
 public:
  explicit RotatingFile(RotationRules rules);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Makes the folder, opens the current file for appending, rotates a file that is already
  // full and deletes surplus set-aside files.
  Status open();
  void write(std::string_view line);
  void flush();

  std::filesystem::path current_path() const;
  // Set-aside files, oldest first.
  std::vector<std::filesystem::path> set_aside_files() const;

 private:
  void rotate();
  void prune(std::size_t allowed);
  std::filesystem::path set_aside_name() const;

  RotationRules rules_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

}  // namespace ostrel::log

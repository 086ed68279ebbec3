/*
 * Checks that RotatingFile sets a file aside once a write would take it over max_bytes and prunes
 * to keep set-aside files. Also checks the level floor per log target.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "log/log.hpp"
#include "log/rotating_file.hpp"
#include "tests/unit/temp_dir.hpp"

namespace fs = std::filesystem;

namespace ostrel::log {
namespace {

RotationRules small_rules(const fs::path& dir) {
  // A 100-byte limit makes rotation happen within a few writes.
  return {.dir = dir, .base = "Ostrel", .extension = ".log", .max_bytes = 100, .keep = 5};
}

TEST(LogRotation, SetsAsideAFullFileAndKeepsFiveSetAsideFiles) {
  TempDir d;
  RotatingFile f(small_rules(d.path / "logs"));
  ASSERT_TRUE(f.open());
  std::string line(40, 'x');
  line += '\n';
  // Each line is 41 bytes, so a file holds two (82 bytes) and a third would make 123. The 1640
  // bytes make many set-aside files, of which five remain.
  for (int i = 0; i < 40; ++i) f.write(line);
  f.flush();
  auto aside = f.set_aside_files();
  EXPECT_EQ(aside.size(), 5u);
  for (const auto& p : aside) {
    EXPECT_TRUE(p.filename().string().starts_with("Ostrel_"));
    EXPECT_EQ(p.extension(), ".log");
    EXPECT_LE(fs::file_size(p), 100u);
  }
  EXPECT_LE(fs::file_size(f.current_path()), 100u);
  EXPECT_GT(fs::file_size(f.current_path()), 0u);
}

TEST(LogRotation, AnEmptyFileTakesAWriteOfAnySize) {
  TempDir d;
  RotatingFile f(small_rules(d.path));
  ASSERT_TRUE(f.open());
  // An empty file is not set aside for an oversized write, so 500 bytes land whole in it.
  f.write(std::string(500, 'y'));
  f.flush();
  EXPECT_EQ(fs::file_size(f.current_path()), 500u);
  EXPECT_TRUE(f.set_aside_files().empty());
}

TEST(LogRotation, AFullFileIsSetAsideAtStartAndSurplusFilesGo) {
  TempDir d;
  std::ofstream(d.path / "Ostrel.log") << std::string(100, 'z');
  // Seven old files plus a current file already at 100 bytes: open sets that file aside, making
  // eight, and removes the oldest three to keep five.
  for (int i = 0; i < 7; ++i) {
    std::ofstream(d.path / ("Ostrel_2020-01-0" + std::to_string(i + 1) + "_00-00-00-000.log"))
        << "old";
  }
  RotatingFile f(small_rules(d.path));
  ASSERT_TRUE(f.open());
  auto aside = f.set_aside_files();
  ASSERT_EQ(aside.size(), 5u);
  // the oldest went first; the freshly set-aside file is the newest
  EXPECT_EQ(aside.front().filename(), "Ostrel_2020-01-04_00-00-00-000.log");
  EXPECT_EQ(fs::file_size(aside.back()), 100u);
  EXPECT_EQ(fs::file_size(f.current_path()), 0u);
}

// Targets default to Info, while the protocol, tls and sqlite targets start at Warn.
TEST(LogLevels, InfoByDefaultWarnForProtocolTlsAndDatabaseLayers) {
  EXPECT_TRUE(enabled(Level::Info, "frontend"));
  EXPECT_FALSE(enabled(Level::Debug, "frontend"));
  EXPECT_TRUE(enabled(Level::Info, "ostrel_lib::imap::pool"));
  EXPECT_FALSE(enabled(Level::Info, "ostrel_lib::imap::protocol"));
  EXPECT_TRUE(enabled(Level::Warn, "ostrel_lib::imap::protocol"));
  EXPECT_FALSE(enabled(Level::Info, "ostrel_lib::net::tls"));
  EXPECT_FALSE(enabled(Level::Info, "ostrel_lib::store::sqlite"));
  EXPECT_TRUE(enabled(Level::Error, "ostrel_lib::store::sqlite"));
}

}  // namespace
}  // namespace ostrel::log

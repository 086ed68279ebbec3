/*
 * Checks that a database under the former file name is moved to the current name with its -wal and
 * -shm companions, and how the folder becomes an sqlite URL. Each test writes files into a fresh
 * TempDir with touch, calls move_legacy_database, and reads results back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "lib/data_folder.hpp"
#include "tests/unit/temp_dir.hpp"

namespace fs = std::filesystem;

namespace ostrel {
namespace {

// Creates or truncates p. The temporary stream closes at the end of the statement, so the content
// is on disk before the next call.
void touch(const fs::path& p, const std::string& content) {
  std::ofstream(p) << content;
}
std::string read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LegacyDatabase, MovesTheFormerDatabaseWithItsCompanions) {
  TempDir d;
  touch(d.path / "vusk.db", "db");
  touch(d.path / "vusk.db-wal", "wal");
  touch(d.path / "vusk.db-shm", "shm");
  move_legacy_database(d.path);
  EXPECT_EQ(read(d.path / "ostrel.db"), "db");
  EXPECT_EQ(read(d.path / "ostrel.db-wal"), "wal");
  EXPECT_EQ(read(d.path / "ostrel.db-shm"), "shm");
  EXPECT_FALSE(fs::exists(d.path / "vusk.db"));
  EXPECT_FALSE(fs::exists(d.path / "vusk.db-wal"));
}

TEST(LegacyDatabase, LeavesEverythingWhenTheNewDatabaseExists) {
  TempDir d;
  touch(d.path / "vusk.db", "old");
  touch(d.path / "vusk.db-wal", "oldwal");
  touch(d.path / "ostrel.db", "new");
  // An existing current database blocks the whole move. Neither the old database nor its
  // companions are touched.
  move_legacy_database(d.path);
  EXPECT_EQ(read(d.path / "vusk.db"), "old");
  EXPECT_EQ(read(d.path / "vusk.db-wal"), "oldwal");
  EXPECT_EQ(read(d.path / "ostrel.db"), "new");
}

TEST(LegacyDatabase, NeverLeavesAStaleCompanionBesideTheMovedDatabase) {
  TempDir d;
  touch(d.path / "vusk.db", "db");
  touch(d.path / "ostrel.db-wal", "stale");
  touch(d.path / "ostrel.db-shm", "stale");
  // The move deletes current-name companions the old database lacks, and overwrites the one it
  // has. The moved database thus never sits beside another database's log.
  move_legacy_database(d.path);
  EXPECT_EQ(read(d.path / "ostrel.db"), "db");
  EXPECT_FALSE(fs::exists(d.path / "ostrel.db-wal"));
  EXPECT_FALSE(fs::exists(d.path / "ostrel.db-shm"));

  TempDir e;
  touch(e.path / "vusk.db", "db");
  touch(e.path / "vusk.db-wal", "wal");
  touch(e.path / "ostrel.db-wal", "stale");
  move_legacy_database(e.path);
  EXPECT_EQ(read(e.path / "ostrel.db-wal"), "wal");
}

TEST(LegacyDatabase, NothingToMove) {
  TempDir d;
  touch(d.path / "vusk.db-wal", "wal");
  // Companions without the main database file stay where they are.
  move_legacy_database(d.path);
  EXPECT_FALSE(fs::exists(d.path / "ostrel.db"));
  EXPECT_TRUE(fs::exists(d.path / "vusk.db-wal"));
}

TEST(DatabaseUrl, AbsolutePathWithForwardSlashesAndCharactersAsTheyAre) {
  TempDir d;
  fs::path dir = d.path / "Pöst\\box" / "ostrel-files";
  // The backslash inside the folder name becomes a forward slash, and the non-ASCII letter is kept
  // unescaped.
  EXPECT_EQ(database_url(dir),
            "sqlite:" + (d.path / "Pöst/box" / "ostrel-files").string() + "/ostrel.db");
}

}  // namespace
}  // namespace ostrel

/*
 * Tests backup_write_file and backup_read_file in a fresh temporary folder per test. A write must
 * replace the target whole, keep its permissions and symlinks, and leave no side file; on failure
 * it must report the path with the OS error and leave the old content. A read must reject text
 * that is not UTF-8.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "backup/backup_files.hpp"

namespace ostrel::backup {
namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the XXXXXX with a unique suffix and creates the folder; the destructor removes
// it with everything inside.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ostrel-backup-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
  // Sorted so the listing compares equal regardless of directory order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BackupFiles, WriteReplacesWholeAndLeavesNothingBeside) {
  TempDir dir;
  std::string target = (dir.path / "ostrel-accounts.ostrel").string();
  // The first version is longer than the second, so a leftover tail would show if the write did
  // not truncate.
  ASSERT_TRUE(backup_write_file(target, "a much longer first version\n"));
  ::chmod(target.c_str(), 0640);
  const std::string text =
      "{\"v\":\"Gr\xC3\xBC\xC3\x9F"
      "e\"}";
  ASSERT_TRUE(backup_write_file(target, text));
  EXPECT_EQ(file_bytes(target), text) << "exactly the bytes, no mark and no line end";
  // Only the target remains: no temporary or backup file beside it.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"ostrel-accounts.ostrel"});
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";

  auto back = backup_read_file(target);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, text);
}

TEST(BackupFiles, WritesThroughALinkAndKeepsIt) {
  TempDir dir;
  fs::create_directory(dir.path / "real");
  std::ofstream(dir.path / "real" / "backup.ostrel") << "old";
  fs::create_symlink(dir.path / "real" / "backup.ostrel", dir.path / "link.ostrel");
  ASSERT_TRUE(backup_write_file((dir.path / "link.ostrel").string(), "new"));
  // The link stays a link and the file it points to gets the new content.
  EXPECT_TRUE(fs::is_symlink(dir.path / "link.ostrel"));
  EXPECT_EQ(file_bytes(dir.path / "real" / "backup.ostrel"), "new");
}

TEST(BackupFiles, FailuresNameThePathAndKeepWhatWasThere) {
  TempDir dir;
  std::string missing = (dir.path / "no-such-folder" / "x.ostrel").string();
  EXPECT_EQ(backup_write_file(missing, "x").error(),
            "write " + missing + ": No such file or directory (os error 2)");
  EXPECT_EQ(backup_read_file(missing).error(),
            "read " + missing + ": No such file or directory (os error 2)");

  // A target that cannot be replaced (a folder with content) stays as it was.
  fs::create_directory(dir.path / "taken");
  std::ofstream(dir.path / "taken" / "inner") << "keep";
  std::string taken = (dir.path / "taken").string();
  // A folder holding a file cannot be replaced by a file, so the write fails.
  auto r = backup_write_file(taken, "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("write " + taken + ": ", 0), 0u) << r.error();
  EXPECT_EQ(file_bytes(dir.path / "taken" / "inner"), "keep");
  // No temporary file remains after the failed write.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"taken"});

  EXPECT_EQ(backup_read_file(taken).error(), "read " + taken + ": Is a directory (os error 21)");
}

TEST(BackupFiles, ReadRefusesTextThatIsNotUtf8) {
  TempDir dir;
  fs::path utf16 = dir.path / "utf16.ostrel";
  // Six bytes starting with a UTF-16 byte order mark; the explicit length keeps the embedded NUL
  // bytes.
  std::ofstream(utf16, std::ios::binary) << std::string("\xFF\xFE{\0\"\0", 6);
  EXPECT_EQ(backup_read_file(utf16.string()).error(),
            "read " + utf16.string() + ": stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace ostrel::backup

/*
 * Tests the updater's path helpers on real temporary folders: the running executable's path, the
 * rollback name, the writability probe, the staging folder beside the executable, and the status
 * object built from them. The probe cases check that no probe file is left behind, that a stale
 * probe file is tolerated, and that a folder or symlink in the probe's place makes the folder
 * count as not writable without the link's target being touched.
 */
#include <gtest/gtest.h>

#include "../support/test_files.hpp"
#include "temp_dir.hpp"
#include "updater/paths.hpp"
#include "updater/status.hpp"

namespace ostrel::updater {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

TEST(UpdaterPaths, CurrentExePathIsThisTestProgram) {
  auto exe = current_exe_path();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(exe->is_absolute());
  // Holds only while the test binary is named ostrel_tests.
  EXPECT_EQ(exe->filename(), "ostrel_tests");
}

TEST(UpdaterPaths, RollbackPathAppendsToTheWholeName) {
  // ".old" is appended to the whole file name, extension included, so "Ostrel.exe" becomes
  // "Ostrel.exe.old".
  EXPECT_EQ(old_exe_path("/opt/Ostrel/ostrel"), fs::path("/opt/Ostrel/ostrel.old"));
  EXPECT_EQ(old_exe_path("/apps/Ostrel.exe"), fs::path("/apps/Ostrel.exe.old"));
  EXPECT_EQ(old_exe_path("/ostrel"), fs::path("/ostrel.old"));
}

TEST(UpdaterPaths, ProbeSucceedsInAWritableFolderAndLeavesNothing) {
  TempDir dir;
  EXPECT_TRUE(dir_is_writable(dir.path / "ostrel"));
  EXPECT_FALSE(fs::exists(dir.path / kWriteProbeName));

  write_file(dir.path / kWriteProbeName, "stale");  // left by an interrupted probe
  EXPECT_TRUE(dir_is_writable(dir.path / "ostrel"));
  EXPECT_FALSE(fs::exists(dir.path / kWriteProbeName));
}

TEST(UpdaterPaths, ProbeRefusesWhatIsInTheProbesWay) {
  TempDir dir;
  // A bare name has no parent folder to probe, so it counts as not writable.
  EXPECT_FALSE(dir_is_writable("ostrel"));  // no parent
  EXPECT_FALSE(dir_is_writable(dir.path / "missing" / "ostrel"));

  fs::create_directory(dir.path / "a");
  fs::create_directory(dir.path / "a" / kWriteProbeName);
  EXPECT_FALSE(dir_is_writable(dir.path / "a" / "ostrel"));

  // A link planted under the probe's name is neither followed nor its target truncated.
  fs::create_directory(dir.path / "b");
  write_file(dir.path / "victim", "keep me");
  fs::create_symlink(dir.path / "victim", dir.path / "b" / kWriteProbeName);
  EXPECT_FALSE(dir_is_writable(dir.path / "b" / "ostrel"));
  EXPECT_EQ(testing::read_file(dir.path / "victim"), "keep me");
}

TEST(UpdaterPaths, StagingDirIsCreatedBesideTheExecutable) {
  TempDir dir;
  auto first = staging_dir(dir.path / "ostrel");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, dir.path / "ostrel-files" / "update");
  EXPECT_TRUE(fs::is_directory(*first));
  // A second call finds the folder already there and returns the same path.
  auto again = staging_dir(dir.path / "ostrel");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);

  // A bare name fails with a Config error, since no sibling folder can be derived.
  EXPECT_EQ(staging_dir("ostrel").error(), AppError::config("executable has no parent directory"));
}

TEST(UpdaterPaths, StagingDirFailsWhenAFileTakesItsName) {
  TempDir dir;
  fs::create_directories(dir.path / "ostrel-files");
  write_file(dir.path / "ostrel-files" / "update", "");
  auto r = staging_dir(dir.path / "ostrel");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Config);
  // The detail must start with "create <path>: " and carry more text after it.
  std::string prefix = "create " + (dir.path / "ostrel-files" / "update").string() + ": ";
  EXPECT_EQ(r.error().detail.rfind(prefix, 0), 0u) << r.error().detail;
  EXPECT_GT(r.error().detail.size(), prefix.size());
}

TEST(UpdaterStatus, WritableFolderCanInstall) {
  TempDir dir;
  auto s = updater_status_for(dir.path / "ostrel");
  // An installable folder serializes blockedReason as null.
  EXPECT_EQ(to_json(s).dump(), R"({"canInstall":true,"executable":")" +
                                   (dir.path / "ostrel").string() + R"(","blockedReason":null})");
  EXPECT_FALSE(fs::exists(dir.path / kWriteProbeName));
}

TEST(UpdaterStatus, BlockedFolderGivesTheSentence) {
  TempDir dir;
  fs::create_directory(dir.path / kWriteProbeName);
  auto s = updater_status_for(dir.path / "ostrel");
  EXPECT_FALSE(s.can_install);
  EXPECT_EQ(s.blocked_reason,
            dir.path.string() + " is not writable \u2014 download the new version manually");
  // A bare name has an empty parent, so the sentence starts with nothing before " is not
  // writable".
  EXPECT_EQ(updater_status_for("ostrel").blocked_reason,
            " is not writable \u2014 download the new version manually");
}

}  // namespace
}  // namespace ostrel::updater

/*
 * Tests swap_in_staged, which moves the running executable to an "ostrel.old" rollback copy and
 * renames a staged, digest-checked release into its place. The fixture writes the executable and
 * one staged file and records the staged file's BLAKE2b-512 digest in a StagedUpdates list. It
 * also lists the executable's folder as sorted name=content pairs for comparison. Refusal cases
 * cover a missing path, a listed file outside the staging folder, an unlisted file, a listed
 * symlink and the executable itself. Injected rename functions force failures at the second rename
 * and at the rollback.
 */
#include <gtest/gtest.h>

#include "../support/test_files.hpp"
#include "temp_dir.hpp"
#include "updater/paths.hpp"
#include "updater/swap.hpp"

namespace ostrel::updater {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// An executable folder with a running release and a verified staged one.
class Swap : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(exe, "running release");
    staged_path = staging_dir(exe).value() / "1.2.0-ostrel";
    write_file(staged_path, "staged release");
    list.remember(staged_path, blake2b512("staged release"));
  }

  // Only regular files are listed, so subfolders and their contents never take part in the
  // comparison.
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path)) {
      if (e.is_regular_file())
        names.push_back(e.path().filename().string() + "=" + read_file(e.path()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  fs::path exe = dir.path / "ostrel";
  fs::path staged_path;
  StagedUpdates list;
};

TEST_F(Swap, SuccessLeavesTheNewReleaseAndTheRollbackCopy) {
  write_file(dir.path / "ostrel.old", "release before last");
  // An existing rollback copy is replaced rather than kept, so only the release that was just
  // running survives as "ostrel.old".
  ASSERT_TRUE(swap_in_staged(exe, staged_path.string(), list));
  EXPECT_EQ(folder(),
            (std::vector<std::string>{"ostrel.old=running release", "ostrel=staged release"}));
  EXPECT_FALSE(fs::exists(staged_path));
  // A successful swap also drops the path from the list, so digest_of finds nothing for it
  // afterwards.
  EXPECT_FALSE(list.digest_of(staged_path));
}

TEST_F(Swap, AFolderInTheRollbackPlaceStopsBeforeAnyChange) {
  fs::create_directory(dir.path / "ostrel.old");  // cannot be deleted as a file, nor renamed over
  write_file(dir.path / "ostrel.old" / "x", "");
  auto r = swap_in_staged(exe, staged_path.string(), list);
  ASSERT_FALSE(r);
  // rfind starting at position 0 can only match at the start, so this checks the detail's prefix.
  EXPECT_EQ(r.error().detail.rfind("could not move the current executable: ", 0), 0u);
  EXPECT_EQ(read_file(exe), "running release");
  EXPECT_EQ(read_file(staged_path), "staged release");
}

TEST_F(Swap, RefusalsTouchNoFile) {
  TempDir elsewhere;
  write_file(elsewhere.path / "1.2.0-ostrel", "staged release");
  list.remember(elsewhere.path / "1.2.0-ostrel", blake2b512("staged release"));
  // This file sits in the staging folder but was never remembered in the list.
  fs::path unlisted = staged_path.parent_path() / "9.9.9-ostrel";
  write_file(unlisted, "unverified");
  fs::path link = staged_path.parent_path() / "link";
  fs::create_symlink(staged_path, link);
  // The link is listed with the right digest and points at a listed file, yet it must still be
  // refused.
  list.remember(link, blake2b512("staged release"));

  const std::string not_ours = ": it was not staged and verified by this run";
  const std::pair<std::string, std::string> cases[] = {
      {(dir.path / "nothing").string(),
       "staged update missing: " + (dir.path / "nothing").string()},
      {(elsewhere.path / "1.2.0-ostrel").string(),
       "refusing staged update " + (elsewhere.path / "1.2.0-ostrel").string() + not_ours},
      {unlisted.string(), "refusing staged update " + unlisted.string() + not_ours},
      {link.string(), "refusing staged update " + link.string() + not_ours},
      {exe.string(), "refusing staged update " + exe.string() + not_ours},
  };
  for (const auto& [path, want] : cases) {
    // The missing path gets the missing-file message rather than a refusal, so existence is
    // checked before the list. Calling error() relies on every case failing.
    EXPECT_EQ(swap_in_staged(exe, path, list).error(), AppError::config(want)) << path;
  }
  // Only the executable remains, so none of the refusals moved it to the rollback name.
  EXPECT_EQ(folder(), std::vector<std::string>{"ostrel=running release"});
}

TEST_F(Swap, AStagedFileChangedAfterVerificationIsRefused) {
  write_file(staged_path, "tampered");
  EXPECT_EQ(swap_in_staged(exe, staged_path.string(), list).error(),
            AppError::config("refusing staged update " + staged_path.string() +
                             ": it changed after it was verified"));
  EXPECT_EQ(read_file(exe), "running release");
}

TEST_F(Swap, AFailedSecondRenameRollsBack) {
  int calls = 0;
  // Call 1 moves the executable to the rollback name and call 2 (staged file onto the executable)
  // fails. Call 3 is the rollback moving it back, so a count of 3 confirms that sequence.
  RenameFile second_fails = [&](const fs::path& from, const fs::path& to) {
    if (++calls == 2) return std::make_error_code(std::errc::cross_device_link);
    return rename_file(from, to);
  };
  auto r = swap_in_staged(exe, staged_path.string(), list, second_fails);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().detail.rfind("could not put the new executable in place: ", 0), 0u)
      << r.error().detail;
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(folder(), std::vector<std::string>{"ostrel=running release"});
  EXPECT_EQ(read_file(staged_path), "staged release");
}

TEST_F(Swap, AFailedRollbackLeavesOnlyTheRollbackCopy) {
  int calls = 0;
  RenameFile later_fail = [&](const fs::path& from, const fs::path& to) {
    // Every rename after the first fails, including the rollback, so the running release survives
    // only under the rollback name and no executable is left.
    if (++calls >= 2) return std::make_error_code(std::errc::io_error);
    return rename_file(from, to);
  };
  ASSERT_FALSE(swap_in_staged(exe, staged_path.string(), list, later_fail));
  EXPECT_EQ(folder(), std::vector<std::string>{"ostrel.old=running release"});
}

TEST_F(Swap, AnUnwritableFolderFailsFirst) {
  // A folder at the probe name makes the writability probe fail. Its message wins even over the
  // missing staged path, so writability is checked first.
  fs::create_directory(dir.path / kWriteProbeName);
  EXPECT_EQ(swap_in_staged(exe, (dir.path / "nothing").string(), list).error(),
            AppError::config("the folder holding Ostrel is not writable"));
}

}  // namespace
}  // namespace ostrel::updater

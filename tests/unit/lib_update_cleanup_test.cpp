#include <gtest/gtest.h>

#include <fstream>

#include "lib/data_folder.hpp"
#include "lib/update_cleanup.hpp"
#include "updater/paths.hpp"

namespace fs = std::filesystem;

namespace ostrel {
namespace {

// Works beside the test executable itself, the way the program does beside its own.
TEST(UpdateCleanup, RemovesTheOldCopyAndTheStagedFilesButNotFolders) {
  auto exe = updater::current_exe_path();
  ASSERT_TRUE(exe);
  fs::path old = *exe;
  old += ".old";
  fs::path update = data_folder_for(exe->parent_path()) / "update";
  std::error_code ec;
  fs::remove_all(update, ec);

  cleanup_update_leftovers();  // nothing there: the staging folder is made
  EXPECT_TRUE(fs::is_directory(update));

  std::ofstream(old) << "previous";
  std::ofstream(update / "ostrel-0.5.0.part") << "half";
  std::ofstream(update / "ostrel-0.5.0.minisig") << "sig";
  fs::create_directories(update / "keep");
  cleanup_update_leftovers();
  EXPECT_FALSE(fs::exists(old));
  EXPECT_FALSE(fs::exists(update / "ostrel-0.5.0.part"));
  EXPECT_FALSE(fs::exists(update / "ostrel-0.5.0.minisig"));
  EXPECT_TRUE(fs::is_directory(update / "keep"));
  fs::remove_all(data_folder_for(exe->parent_path()), ec);
}

}  // namespace
}  // namespace ostrel

/*
 * Checks that spawn_relauncher, called by a forked child with that child's own pid, starts a
 * program only after the child has exited. It also checks that the program runs from its own
 * folder, in a new session, with standard input on /dev/null and without inheriting open
 * descriptors. The program is a shell script that writes these facts to a marker file, which the
 * test polls for and then reads line by line.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../support/test_files.hpp"
#include "temp_dir.hpp"
#include "updater/relaunch.hpp"

namespace ostrel::updater {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// Polls every 50 ms until the file exists and holds at least one byte, so a 15 second limit allows
// about 300 checks; returns false once the limit passes.
bool wait_for_file(const fs::path& p, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(p) && fs::file_size(p) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(UpdaterRelaunch, StartsTheProgramFromItsFolderAfterTheParentEnds) {
  TempDir dir;
  // Quotes, dollar signs, backticks and semicolons in the folder and program names make any step
  // that hands these paths to a shell unquoted start from another folder or fail.
  fs::path folder = dir.path / "My Apps 'q' \"dq\" $HOME `x` ; $(false)";
  fs::create_directory(folder);
  fs::path marker = dir.path / "marker";
  fs::path exe = folder / "ostrel $1 'new'";
  int leaked[2];
  ASSERT_EQ(pipe(leaked), 0);  // descriptors without close-on-exec the relauncher must not pass on
  // Records its working folder, its session, whether it holds our pipe, and its standard input.
  std::string partial = (dir.path / "partial").string();
  // The script writes a partial file and then renames it, so the marker only appears once
  // complete. sed strips everything up to the last ") " in /proc/$$/stat, which leaves the state
  // as field 1 and the session id as field 4.
  write_file(exe,
             "#!/bin/sh\n"
             "if [ -e /proc/$$/fd/" +
                 std::to_string(leaked[0]) + " ] || [ -e /proc/$$/fd/" + std::to_string(leaked[1]) +
                 " ]; then fds=leaked; else fds=clean; fi\n"
                 "{ pwd; sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4; echo $fds; readlink "
                 "/proc/$$/fd/0; } > '" +
                 partial + "'\nmv '" + partial + "' '" + marker.string() + "'\n");
  fs::permissions(exe, fs::perms::owner_all);

  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    bool ok = spawn_relauncher(folder, exe, getpid()).ok();
    // Stays a little, so a relauncher that does not wait would start the program too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // _exit skips exit handlers and buffered output that the forked copy shares with the test
    // process.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(leaked[0]);
  close(leaked[1]);
  // The child has just exited, so a marker found here means the program ran while the child was
  // still alive.
  EXPECT_FALSE(fs::exists(marker)) << "started before the parent had ended";

  ASSERT_TRUE(wait_for_file(marker, std::chrono::seconds(15)));
  std::string out = read_file(marker);
  std::istringstream lines(out);
  std::string pwd, sid, fds, input;
  std::getline(lines, pwd);
  std::getline(lines, sid);
  std::getline(lines, fds);
  std::getline(lines, input);
  EXPECT_EQ(pwd, folder.string());
  EXPECT_FALSE(sid.empty());
  EXPECT_EQ(sid.find_first_not_of("0123456789"), std::string::npos) << sid;
  // This differs from the test's own session only if the program was started in a new session.
  EXPECT_NE(sid, std::to_string(getsid(0)));
  EXPECT_EQ(fds, "clean");
  EXPECT_EQ(input, "/dev/null");
}

}  // namespace
}  // namespace ostrel::updater

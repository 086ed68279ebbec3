/*
 * Starts a detached /bin/sh that waits for this process to exit and then runs the new executable.
 * SpawnSetup owns the posix_spawn file actions and attributes for the length of one call and frees
 * them on every return path. prepare fills them in. spawn_relauncher builds the argument vector
 * and spawns with this process's environment.
 */
#include "updater/relaunch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <string>

extern char** environ;

namespace ostrel::updater {

namespace {

constexpr const char* kScript =
    "i=0; while kill -0 \"$3\" 2>/dev/null && [ \"$i\" -lt 50 ]; do sleep 0.2; i=$((i+1)); done; "
    "sleep 1; cd -- \"$1\" && exec \"$2\"";

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Returns the first nonzero posix_spawn error code, or 0. In the child, descriptors 0 to 2 are
// reopened on /dev/null and every descriptor from 3 upward is closed.
int prepare(SpawnSetup& s) {
  for (int fd = 0; fd <= 2; ++fd) {
    int flags = fd == 0 ? O_RDONLY : O_WRONLY;
    if (int rc = posix_spawn_file_actions_addopen(&s.actions, fd, "/dev/null", flags, 0)) return rc;
  }
  if (int rc = posix_spawn_file_actions_addclosefrom_np(&s.actions, 3)) return rc;

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // The child starts with an empty signal mask and these five signals reset to default handling,
  // so no ignore or handler set up in this process carries over.
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD}) sigaddset(&defaults, sig);
  if (int rc = posix_spawnattr_setsigmask(&s.attr, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(&s.attr, &defaults)) return rc;
  return posix_spawnattr_setflags(
      &s.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

Status spawn_relauncher(const std::filesystem::path& folder, const std::filesystem::path& exe,
                        pid_t wait_for) {
  SpawnSetup s;
  int rc = prepare(s);
  std::string pid = std::to_string(wait_for);
  // "sh" fills $0, which pushes folder, exe and pid into $1, $2 and $3. The paths travel as
  // arguments, so no quoting of their text is needed.
  const char* argv[] = {"/bin/sh",      "-c",        kScript,     "sh",
                        folder.c_str(), exe.c_str(), pid.c_str(), nullptr};
  pid_t child = 0;
  if (rc == 0) {
    rc = posix_spawn(&child, "/bin/sh", &s.actions, &s.attr, const_cast<char* const*>(argv),
                     environ);
  }
  // A prepare failure skips the spawn and is reported the same way as a failed posix_spawn.
  if (rc != 0)
    return AppError::config(os_error_message(std::error_code(rc, std::system_category())));
  return ok_status();
}

}  // namespace ostrel::updater

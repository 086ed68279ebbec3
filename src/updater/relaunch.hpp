#pragma once
// Starting the new executable once this process has gone, so its single-instance check does
// not hand the start back to us.

#include <sys/types.h>

#include <filesystem>

#include "dispatch/result.hpp"

namespace ostrel::updater {

// Spawns /bin/sh in a session of its own, with no descriptor of ours and standard streams on
// /dev/null. It waits for `wait_for` to end (at most about ten seconds), then a second more,
// then runs `exe` with `folder` as working folder. The paths are arguments of the script,
// never part of its text.
Status spawn_relauncher(const std::filesystem::path& folder, const std::filesystem::path& exe,
                        pid_t wait_for);

}  // namespace ostrel::updater

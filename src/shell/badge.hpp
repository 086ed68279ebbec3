#pragma once
// The unread badge on the main window: the launcher's count and the badge image drawn over the
// window icon. Calls are applied one at a time on the UI thread, in the order they were made.

#include <cstdint>

#include "dispatch/result.hpp"

namespace ostrel {
struct AppState;
}

namespace ostrel::shell {

class Window;
class LauncherBadge;

// Shows min(count, 100)'s image, or clears the badge at 0. Answers the failure text, if any.
Status apply_unread_badge(Window& window, LauncherBadge* launcher, std::uint32_t count);

}  // namespace ostrel::shell

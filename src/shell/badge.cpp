#include "shell/badge.hpp"

#include "shell/badge_images.hpp"
#include "shell/desktop.hpp"
#include "shell/window.hpp"

namespace ostrel::shell {

Status apply_unread_badge(Window& window, LauncherBadge* launcher, std::uint32_t count) {
  int n = badge_index(count);
  Icon base = default_window_icon();
  window.set_icon(n == 0 ? base : overlay_badge(base, badge_image(n)));
  if (!launcher) return AppError::config("launcher entry: no desktop session");
  return launcher->set_count(count);
}

}  // namespace ostrel::shell

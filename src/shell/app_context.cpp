#include "shell/app_context.hpp"

#include <algorithm>
#include <cmath>

#include "shell/security_policy.hpp"

namespace ostrel::shell {

Icon default_window_icon() {
  Icon icon;
  const int n = 32;
  icon.rgba.resize(n * n * 4);
  const double r = 7.0;  // corner radius
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double cx = std::clamp(x + 0.5, r, n - r), cy = std::clamp(y + 0.5, r, n - r);
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      double alpha = std::clamp(r + 0.5 - d, 0.0, 1.0);
      // shaded about #5E8AED, lighter at the top
      double shade = 1.0 + 0.12 * (0.5 - y / double(n));
      std::uint8_t red = std::uint8_t(std::min(255.0, 0x5E * shade));
      std::uint8_t green = std::uint8_t(std::min(255.0, 0x8A * shade));
      std::uint8_t blue = std::uint8_t(std::min(255.0, 0xED * shade));
      // the white line mark: a chevron like a folded envelope flap
      double flap = std::fabs((x + 0.5) - n / 2.0) * 0.55 + 10.0;
      bool mark = x >= 7 && x < 25 && std::fabs((y + 0.5) - flap) < 1.2;
      std::uint8_t* px = &icon.rgba[(y * n + x) * 4];
      px[0] = mark ? 255 : red;
      px[1] = mark ? 255 : green;
      px[2] = mark ? 255 : blue;
      px[3] = std::uint8_t(alpha * 255);
    }
  }
  return icon;
}

AppContext build_app_context(std::span<const EmbeddedFile> files,
                             std::span<const std::string_view> script_hashes) {
  AppContext ctx;
  ctx.csp = content_security_policy(script_hashes);
  ctx.files = files;
  ctx.icon = default_window_icon();
  return ctx;
}

}  // namespace ostrel::shell

#pragma once
// The unread badge's images: entry n (1 to 99) shows the number n, entry 100 shows "99+"; each a
// red disc with a white rim and bold white digits, 32 x 32 RGBA, also as PNG bytes.

#include <cstdint>
#include <vector>

#include "shell/app_context.hpp"

namespace ostrel::shell {

inline constexpr int kBadgeImageCount = 100;

// The entry a count shows: 0 for none, else min(count, 100).
int badge_index(std::uint32_t count);

// Entry n, 1 to 100. Drawn on first use and kept.
const Icon& badge_image(int n);
const std::vector<std::uint8_t>& badge_png(int n);

// The window icon with the badge drawn over its lower right part.
Icon overlay_badge(const Icon& base, const Icon& badge);

}  // namespace ostrel::shell

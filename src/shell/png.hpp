#pragma once
// PNG bytes of an RGBA image: 8-bit colour type 6, not interlaced, IHDR, IDAT and IEND only.

#include <cstdint>
#include <vector>

#include "shell/app_context.hpp"

namespace ostrel::shell {

std::vector<std::uint8_t> encode_png(const Icon& image);

}  // namespace ostrel::shell

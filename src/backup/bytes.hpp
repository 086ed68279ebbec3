#pragma once
#include <cstdint>
#include <vector>

namespace ostrel::backup {

using Bytes = std::vector<std::uint8_t>;

}  // namespace ostrel::backup

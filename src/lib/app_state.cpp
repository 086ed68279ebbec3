/*
 * Creates the thread pool for network commands and watchers, sized to the hardware thread count
 * clamped to 2 to 8.
 */
#include "lib/app_state.hpp"

#include <algorithm>
#include <thread>

namespace ostrel {

std::shared_ptr<boost::asio::thread_pool> make_runtime() {
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  return std::make_shared<boost::asio::thread_pool>(n);
}

}  // namespace ostrel

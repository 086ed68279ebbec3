#pragma once
// Which events the page listens to. The shell asks before it turns a close request into a page
// event that the page may prevent.

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::shell {

inline constexpr std::string_view kEventMoved = "window:moved";
inline constexpr std::string_view kEventResized = "window:resized";
inline constexpr std::string_view kEventCloseRequested = "window:close-requested";

std::uint32_t add_listener(const std::string& event);
void remove_listener(std::uint32_t id);
bool page_listens(std::string_view event);
// A reload drops the page's listeners.
void clear_listeners();

}  // namespace ostrel::shell

/*
 * Keeps a mutex-guarded map from listener id to event name. Ids start at 1 and increase, one event
 * may hold several ids, and page_listens stays true while any of them remains.
 */
#include "shell/event_registry.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace ostrel::shell {

namespace {

std::mutex g_mutex;
std::map<std::uint32_t, std::string> g_listeners;
std::uint32_t g_next = 1;

}  // namespace

std::uint32_t add_listener(const std::string& event) {
  std::lock_guard lock(g_mutex);
  g_listeners[g_next] = event;
  return g_next++;
}

void remove_listener(std::uint32_t id) {
  std::lock_guard lock(g_mutex);
  g_listeners.erase(id);
}

bool page_listens(std::string_view event) {
  std::lock_guard lock(g_mutex);
  return std::any_of(g_listeners.begin(), g_listeners.end(),
                     [&](const auto& kv) { return kv.second == event; });
}

void clear_listeners() {
  std::lock_guard lock(g_mutex);
  g_listeners.clear();
}

}  // namespace ostrel::shell

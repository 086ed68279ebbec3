#include "platform/linux/ui_queue.hpp"

#include <deque>
#include <mutex>

#include <glib.h>

namespace ostrel::platform {

namespace {

std::mutex g_mutex;
std::deque<UiTask> g_queue;
bool g_scheduled = false;

gboolean drain(gpointer) {
  for (;;) {
    UiTask task;
    {
      std::lock_guard lock(g_mutex);
      if (g_queue.empty()) {
        g_scheduled = false;
        return G_SOURCE_REMOVE;
      }
      task = std::move(g_queue.front());
      g_queue.pop_front();
    }
    task();
  }
}

}  // namespace

void post_to_main(UiTask task) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(task));
  if (!g_scheduled) {
    g_scheduled = true;
    // Always deferred, also from the main thread itself, so order is kept.
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
}

}  // namespace ostrel::platform

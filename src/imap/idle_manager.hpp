#pragma once
// Registry of the IDLE watchers: one stop signal per watched folder, keyed
// "{accountId}:{folder}". Registry changes are quick map operations under a mutex, so the
// commands apply them in the order they arrive.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

namespace ostrel::imap {

// A flag that, once raised, stays raised, and wakes every waiter. Waiters must run on a
// strand: raise() posts their wake-up to their own executor.
class IdleStopSignal {
 public:
  void raise();
  bool raised() const;
  // Completes once the signal is raised; at once when it already was.
  boost::asio::awaitable<void> wait();

 private:
  mutable std::mutex mu_;
  bool raised_ = false;
  std::vector<std::shared_ptr<boost::asio::steady_timer>> waiters_;
};

std::string watcher_key(std::int64_t account_id, std::string_view folder);

class IdleManager {
 public:
  // Raises the signal of any watcher of `key` and stores a new one in its place.
  std::shared_ptr<IdleStopSignal> replace(const std::string& key);
  // Removes the key's entry, if any, and raises its signal.
  void stop(const std::string& key);
  // A watcher's end: removes the entry only while it still holds `signal`.
  void finished(const std::string& key, const std::shared_ptr<IdleStopSignal>& signal);
  std::size_t size() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<IdleStopSignal>> watchers_;
};

}  // namespace ostrel::imap

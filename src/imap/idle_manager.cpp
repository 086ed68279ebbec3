/*
 * Implements a stop signal that can be raised only once, and a registry mapping each watcher key
 * to its current signal. Each waiter parks on its own steady_timer set to the largest time point,
 * so it wakes only when cancelled. raise() sets the flag, takes the waiter list under the mutex
 * and posts each cancel to that timer's executor. The registry swaps signals in and out under its
 * mutex and raises an old signal only after unlocking. finished() compares pointers, so a watcher
 * ending late cannot remove its replacement's entry.
 */
#include "imap/idle_manager.hpp"

#include <algorithm>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace ostrel::imap {

namespace asio = boost::asio;

void IdleStopSignal::raise() {
  std::vector<std::shared_ptr<asio::steady_timer>> woken;
  {
    std::lock_guard lock(mu_);
    // A second raise changes nothing.
    if (raised_) return;
    raised_ = true;
    // The swap empties waiters_ under the lock; the cancels run after the lock is released.
    woken.swap(waiters_);
  }
  for (auto& t : woken) {
    // The lambda holds the shared_ptr, keeping the timer alive until its cancel has run.
    asio::post(t->get_executor(), [t] { t->cancel(); });
  }
}

bool IdleStopSignal::raised() const {
  std::lock_guard lock(mu_);
  return raised_;
}

asio::awaitable<void> IdleStopSignal::wait() {
  auto ex = co_await asio::this_coro::executor;
  auto timer = std::make_shared<asio::steady_timer>(ex, asio::steady_timer::time_point::max());
  {
    std::lock_guard lock(mu_);
    // This check uses the same lock as raise(), so either raise() sees this timer or this wait
    // sees raised_.
    if (raised_) co_return;
    waiters_.push_back(timer);
  }
  // Ends when raise() cancels the timer, or when a race this wait lost cancels it.
  co_await timer->async_wait(asio::as_tuple(asio::use_awaitable));
  std::lock_guard lock(mu_);
  // After a raise the list has already been emptied, and the erase finds nothing.
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), timer), waiters_.end());
}

std::string watcher_key(std::int64_t account_id, std::string_view folder) {
  // Example: account 7 and folder INBOX give "7:INBOX".
  return std::to_string(account_id) + ":" + std::string(folder);
}

std::shared_ptr<IdleStopSignal> IdleManager::replace(const std::string& key) {
  auto fresh = std::make_shared<IdleStopSignal>();
  std::shared_ptr<IdleStopSignal> old;
  {
    std::lock_guard lock(mu_);
    // For a new key operator[] creates an empty slot, so old stays null.
    auto& slot = watchers_[key];
    old = std::move(slot);
    slot = fresh;
  }
  if (old) old->raise();
  return fresh;
}

void IdleManager::stop(const std::string& key) {
  std::shared_ptr<IdleStopSignal> old;
  {
    std::lock_guard lock(mu_);
    auto it = watchers_.find(key);
    if (it == watchers_.end()) return;
    old = std::move(it->second);
    watchers_.erase(it);
  }
  old->raise();
}

void IdleManager::finished(const std::string& key, const std::shared_ptr<IdleStopSignal>& signal) {
  std::lock_guard lock(mu_);
  auto it = watchers_.find(key);
  // Pointer equality: an entry already holding a newer signal stays.
  if (it != watchers_.end() && it->second == signal) watchers_.erase(it);
}

std::size_t IdleManager::size() const {
  std::lock_guard lock(mu_);
  return watchers_.size();
}

}  // namespace ostrel::imap

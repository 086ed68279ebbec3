#pragma once
// An asynchronous lock: waiting yields the worker instead of blocking it, and waiters get the
// lock in the order in which they asked.

#include <deque>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

namespace ostrel::imap {

class AsyncLock {
 public:
  struct Waiter;

  // Holds the lock until destroyed.
  class Guard {
   public:
    explicit Guard(AsyncLock* lock) : lock_(lock) {}
    Guard(Guard&& o) noexcept : lock_(o.lock_) { o.lock_ = nullptr; }
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (lock_) lock_->release();
    }

   private:
    AsyncLock* lock_;
  };

  boost::asio::awaitable<Guard> acquire();

 private:
  void release();

  std::mutex mu_;
  bool held_ = false;
  std::deque<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace ostrel::imap

#include "imap/async_lock.hpp"

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace ostrel::imap {

namespace asio = boost::asio;

struct AsyncLock::Waiter {
  // Room for one message, so the hand-over never waits for the receiver.
  asio::experimental::concurrent_channel<void(boost::system::error_code)> ready;
  explicit Waiter(const asio::any_io_executor& ex) : ready(ex, 1) {}
};

asio::awaitable<AsyncLock::Guard> AsyncLock::acquire() {
  auto ex = co_await asio::this_coro::executor;
  std::shared_ptr<Waiter> w;
  {
    std::lock_guard g(mu_);
    if (!held_) {
      held_ = true;
      co_return Guard(this);
    }
    w = std::make_shared<Waiter>(ex);
    waiters_.push_back(w);
  }
  // The lock is handed over still held: release() passes it to the first waiter.
  co_await w->ready.async_receive(asio::use_awaitable);
  co_return Guard(this);
}

void AsyncLock::release() {
  std::shared_ptr<Waiter> next;
  {
    std::lock_guard g(mu_);
    if (waiters_.empty()) {
      held_ = false;
      return;
    }
    next = std::move(waiters_.front());
    waiters_.pop_front();
  }
  next->ready.try_send(boost::system::error_code{});
}

}  // namespace ostrel::imap

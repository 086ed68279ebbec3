#pragma once
// Runs a coroutine to its end on a small thread pool and hands back its value.

#include <future>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>

namespace ostrel::test {

template <class T>
T run_async(boost::asio::awaitable<T> op, int threads = 2) {
  boost::asio::thread_pool pool(threads);
  std::promise<T> done;
  auto fut = done.get_future();
  boost::asio::co_spawn(pool, std::move(op), [&done](std::exception_ptr e, T value) {
    if (e) {
      done.set_exception(e);
    } else {
      done.set_value(std::move(value));
    }
  });
  T out = fut.get();
  pool.join();
  return out;
}

}  // namespace ostrel::test

#pragma once
// Runs a coroutine to its end on the tests' runtime and hands back its value. The runtime is
// one pool for the whole test process, as in the program, so sessions kept by a cache stay
// usable from one call to the next.

#include <future>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/thread_pool.hpp>

namespace ostrel::test {

inline boost::asio::thread_pool& test_runtime() {
  static boost::asio::thread_pool pool(4);
  return pool;
}

template <class T>
T run_async(boost::asio::awaitable<T> op) {
  std::promise<T> done;
  auto fut = done.get_future();
  auto body = [&done](boost::asio::awaitable<T> op) -> boost::asio::awaitable<void> {
    try {
      done.set_value(co_await std::move(op));
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  };
  boost::asio::co_spawn(test_runtime(), body(std::move(op)), boost::asio::detached);
  return fut.get();
}

}  // namespace ostrel::test

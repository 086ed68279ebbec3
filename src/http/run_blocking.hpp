#pragma once
// Runs a blocking call (a libcurl transfer) on a thread of its own and resumes the awaiting
// coroutine on its own executor with the result, so the runtime's workers never block on it.
// Keep the call in a named variable before awaiting: g++ 12 mishandles lambda temporaries
// inside co_await expressions.

#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace ostrel::http {

template <class F>
boost::asio::awaitable<std::invoke_result_t<F>> run_blocking(F fn) {
  using R = std::invoke_result_t<F>;
  namespace net = boost::asio;
  auto job = std::make_shared<F>(std::move(fn));
  return net::async_initiate<const net::use_awaitable_t<>, void(R)>(
      [job](auto handler) {
        std::thread([job, handler = std::move(handler)]() mutable {
          R result = (*job)();
          auto ex = net::get_associated_executor(handler);
          net::post(ex, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        }).detach();
      },
      net::use_awaitable);
}

}  // namespace ostrel::http

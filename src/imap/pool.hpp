#pragma once
// The connection cache: one logged-in session per account key for the life of the process,
// one operation at a time per key (in request order), different keys in parallel. An
// operation that fails on a kept session is run once more on a fresh session.
//
// Key: host:port:username:Security variant. The slot also remembers a digest of the password
// it logged in with; a request with another password gets a fresh session.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/async_lock.hpp"
#include "imap/client.hpp"
#include "imap/config.hpp"
#include "imap/session.hpp"
#include "log/log.hpp"

namespace ostrel::imap {

// An operation on a logged-in session. It must be repeatable: it may run twice.
template <class T>
using SessionOp = std::function<boost::asio::awaitable<Result<T>>(Session&)>;

std::string pool_key(const ImapConfig& config);

class ImapConnectionPool {
 public:
  explicit ImapConnectionPool(net::Limits limits = default_limits()) : limits_(limits) {}

  template <class T>
  boost::asio::awaitable<Result<T>> with_session(ImapConfig config, SessionOp<T> op);

  // Closes every cached session. Only once the runtime has stopped: the sessions' sockets
  // must go before the runtime that owns their reactor, which the process's static pool
  // would otherwise outlive.
  void close_all();

 private:
  struct Slot {
    AsyncLock lock;
    std::optional<Session> session;
    std::string password_digest;
  };

  boost::asio::awaitable<std::shared_ptr<Slot>> slot_for(const std::string& key);
  static void log_retry(const std::string& host, const AppError& e);
  static std::string digest(const std::string& password);

  net::Limits limits_;
  AsyncLock map_lock_;
  std::map<std::string, std::shared_ptr<Slot>> slots_;
};

// The process's one cache.
ImapConnectionPool& imap_pool();

template <class T>
boost::asio::awaitable<Result<T>> ImapConnectionPool::with_session(ImapConfig config,
                                                                   SessionOp<T> op) {
  std::shared_ptr<Slot> slot = co_await slot_for(pool_key(config));
  auto held = co_await slot->lock.acquire();
  std::string pw = digest(config.password);
  if (slot->session && slot->password_digest != pw) slot->session.reset();
  if (slot->session) {
    Result<T> r = co_await op(*slot->session);
    if (r) co_return r;
    log_retry(config.host, r.error());
    slot->session.reset();  // closed without LOGOUT
  }
  auto fresh = co_await imap_connect(config, limits_);
  if (!fresh) co_return fail(std::move(fresh).error());
  slot->session.emplace(std::move(fresh).value());
  slot->password_digest = std::move(pw);
  co_return co_await op(*slot->session);
}

// APPEND of `message` to `folder` through the cache; flags in parentheses, none when empty.
// Flags are checked before anything is sent.
boost::asio::awaitable<Status> pooled_append(ImapConnectionPool& pool, ImapConfig config,
                                             std::string folder, std::string message,
                                             std::vector<std::string> flags);
boost::asio::awaitable<Status> pooled_append(ImapConfig config, std::string folder,
                                             std::string message, std::vector<std::string> flags);

// The raw bytes of one message through the cache.
boost::asio::awaitable<Result<std::string>> pooled_fetch_raw(ImapConnectionPool& pool,
                                                             ImapConfig config, std::string folder,
                                                             std::uint32_t uid);
boost::asio::awaitable<Result<std::string>> pooled_fetch_raw(ImapConfig config, std::string folder,
                                                             std::uint32_t uid);

}  // namespace ostrel::imap

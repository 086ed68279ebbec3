/*
 * Holds the replaceable function that appends a sent message to an IMAP folder, by default the
 * connection cache's pooled_append, and calls it with the \Seen flag. A mutex guards the shared
 * appender. store_sent_copy copies the appender under the lock before awaiting, so a concurrent
 * replacement never changes an append already in flight.
 */
#include "smtp/sent_copy.hpp"

#include <mutex>

#include "imap/pool.hpp"
#include "log/log.hpp"

namespace ostrel::smtp {

namespace net = boost::asio;

namespace {

// The lock is held only for the swap and the copy, never across an await.
std::mutex appender_mutex;

net::awaitable<Status> through_cache(const imap::ImapConfig& config, std::string folder,
                                     std::string bytes, std::vector<std::string> flags) {
  return imap::pooled_append(config, std::move(folder), std::move(bytes), std::move(flags));
}

SentAppender& appender() {
  static SentAppender a = through_cache;
  return a;
}

SentAppender current_appender() {
  std::lock_guard lock(appender_mutex);
  return appender();
}

// Built outside the coroutine: g++ 12 rejects a braced list of literals in a coroutine frame.
std::vector<std::string> seen_flags() {
  return {"\\Seen"};
}

}  // namespace

void set_sent_appender(SentAppender a) {
  std::lock_guard lock(appender_mutex);
  appender() = a ? std::move(a) : through_cache;
}

net::awaitable<bool> store_sent_copy(const SaveToSent& target, std::string bytes,
                                     std::string_view log_target) {
  SentAppender append = current_appender();
  Status r = co_await append(target.imap, target.folder, std::move(bytes), seen_flags());
  if (r) co_return true;
  log::warn(log_target, "APPEND to Sent folder {} failed: {}", target.folder, r.error().text());
  co_return false;
}

}  // namespace ostrel::smtp

/*
 * Runs one detached coroutine per watched folder, looping through cycles. Each cycle opens a fresh
 * connection, selects the folder, enters IDLE and waits for a change, a timeout or the stop
 * signal, then ends IDLE with DONE and logs out. A NewData outcome calls the notify callback with
 * the account id and folder, and a timeout simply starts the next cycle. A failed cycle is logged
 * and followed by a backoff sleep that the stop signal cuts short. The loop exits only through the
 * stop signal, then reports to the manager.
 */
#include "imap/idle_watcher.hpp"

#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "imap/client.hpp"
#include "log/log.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

namespace {

constexpr const char* kTarget = "ostrel_lib::imap::idle";

enum class WaitOutcome { NewData, TimedOut, Stop };

struct Watcher {
  std::shared_ptr<IdleManager> manager;
  IdleWatch watch;
  std::string key;
  std::shared_ptr<IdleStopSignal> signal;
  IdleNotify notify;
  IdleTimings timings;
};

// Keep-alives restart the wait: an untagged OK, a continuation request, a stray tagged reply.
bool is_keep_alive(const Response& r) {
  // Untagged answers with another status, such as EXISTS or EXPUNGE, are not keep-alives and count
  // as new data.
  if (r.kind == Response::Kind::Continuation || r.kind == Response::Kind::Tagged) return true;
  return r.status == RespStatus::Ok;
}

asio::awaitable<void> sleep_for(net::Duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::as_tuple(asio::use_awaitable));
}

// Sends IDLE and reads up to the server's go-ahead; answers the command's tag.
asio::awaitable<LibResult<std::string>> enter_idle(Session& s) {
  auto tag = co_await s.send_command("IDLE");
  if (!tag) co_return tag;
  for (;;) {
    auto r = co_await s.read_response();
    if (!r) co_return fail(std::move(r).error());
    if (r->kind == Response::Kind::Continuation) co_return tag;
    // Our own tagged reply before the go-ahead means the server refused IDLE.
    if (r->kind == Response::Kind::Tagged && r->tag == *tag) {
      co_return fail(refusal_text(Completion{*r->status, r->code, r->text}));
    }
    // Other responses that arrive before the go-ahead are kept for the session's queue.
    s.queue_unsolicited(std::move(*r));
  }
}

// Step 4: the server's next change, the end of the wait, or the stop signal.
asio::awaitable<LibResult<WaitOutcome>> wait_for_change(Session& s, Watcher& w) {
  for (;;) {
    // Checked on every round, so a raise between rounds is caught without waiting.
    if (w.signal->raised()) co_return WaitOutcome::Stop;
    asio::steady_timer timer(co_await asio::this_coro::executor, w.timings.wait);
    // The read's own limit lies beyond the wait, so the timer decides a quiet server.
    auto got = co_await (s.read_response(w.timings.wait + std::chrono::seconds(60)) ||
                         timer.async_wait(asio::as_tuple(asio::use_awaitable)) || w.signal->wait());
    // raised() is rechecked because the signal may have fired just as the read or the timer won.
    if (w.signal->raised() || got.index() == 2) co_return WaitOutcome::Stop;
    if (got.index() == 1) co_return WaitOutcome::TimedOut;
    auto& r = std::get<0>(got);
    if (!r) co_return fail(std::move(r).error());
    if (!is_keep_alive(*r)) co_return WaitOutcome::NewData;
    // Tagged replies go back to the queue; untagged OK and continuations are dropped, and the wait
    // restarts with a fresh timer.
    if (r->kind == Response::Kind::Tagged) s.queue_unsolicited(std::move(*r));
  }
}

// One cycle: connect, SELECT, IDLE, wait, DONE, LOGOUT.
asio::awaitable<Result<WaitOutcome>> idle_cycle(Watcher& w) {
  // Every cycle uses a new connection; the session is dropped when the coroutine returns, on
  // success or failure.
  auto session = co_await imap_connect(w.watch.config, w.timings.limits);
  if (!session) co_return session.error();
  Session& s = *session;
  auto sel = co_await select(s, w.watch.folder);
  if (!sel) co_return AppError::imap("idle select " + w.watch.folder + ": " + sel.error());
  auto tag = co_await enter_idle(s);
  if (!tag) co_return AppError::imap("idle init: " + tag.error());
  auto outcome = co_await wait_for_change(s, w);
  if (!outcome) co_return AppError::imap("idle wait: " + outcome.error());
  // DONE is sent for every outcome, Stop included, so IDLE ends with its tagged completion before
  // LOGOUT.
  auto sent = co_await s.send_raw("DONE\r\n");
  if (!sent) co_return AppError::imap("idle done: " + sent.error());
  auto done = co_await s.read_until_tagged(*tag, {});
  if (!done) co_return AppError::imap("idle done: " + done.error());
  if (auto ok = expect_ok(*done); !ok) co_return AppError::imap("idle done: " + ok.error());
  auto bye = co_await logout(s);
  (void)bye;  // the cycle is complete; a failed LOGOUT changes nothing
  co_return *outcome;
}

void announce(const Watcher& w) {
  nlohmann::json payload = {{"accountId", w.watch.account_id}, {"folder", w.watch.folder}};
  try {
    // An empty callback is skipped; an exception from it is logged and the watcher goes on.
    if (w.notify) w.notify(payload);
  } catch (const std::exception& e) {
    // The page may be gone; the watcher goes on.
    log::debug(kTarget, "imap-update for {} not delivered: {}", w.key, e.what());
  }
}

asio::awaitable<void> idle_loop(Watcher w) {
  for (;;) {
    auto outcome = co_await idle_cycle(w);
    if (outcome) {
      if (*outcome == WaitOutcome::Stop) break;
      if (*outcome == WaitOutcome::NewData) announce(w);
      continue;
    }
    log::warn(kTarget, "IDLE for {}: {}, backing off {}", w.key, outcome.error().text(),
              duration_text(w.timings.backoff));
    if (w.signal->raised()) break;
    auto waited = co_await (sleep_for(w.timings.backoff) || w.signal->wait());
    // Index 1 means the signal ended the sleep.
    if (waited.index() == 1 || w.signal->raised()) break;
  }
  // Runs on every exit, and removes the entry only if no replacement has taken the key.
  w.manager->finished(w.key, w.signal);
}

}  // namespace

IdleTimings default_idle_timings() {
  return IdleTimings{};
}

std::string duration_text(net::Duration d) {
  // Sub-millisecond parts are truncated. Example: 30000 ms prints "30s", 1500 ms prints "1500ms".
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + "s";
  return std::to_string(ms) + "ms";
}

void start_idle_watcher(std::shared_ptr<IdleManager> manager, asio::any_io_executor runtime,
                        IdleWatch watch, IdleNotify notify, IdleTimings timings) {
  std::string key = watcher_key(watch.account_id, watch.folder);
  // Any older watcher of the same key is told to stop, and this one gets the new signal.
  auto signal = manager->replace(key);
  Watcher w{std::move(manager), std::move(watch),  std::move(key),
            std::move(signal),  std::move(notify), timings};
  // The stop signal wakes its waiters through their executor: one strand per watcher.
  asio::co_spawn(asio::make_strand(runtime), idle_loop(std::move(w)), asio::detached);
}

}  // namespace ostrel::imap

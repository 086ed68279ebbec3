#pragma once
// One IDLE watcher: a background task that keeps IDLE running on a connection of its own
// and announces every change the server reports for the folder.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <nlohmann/json.hpp>

#include "imap/config.hpp"
#include "imap/idle_manager.hpp"
#include "net/stream.hpp"

namespace ostrel::imap {

struct IdleTimings {
  net::Duration wait = std::chrono::seconds(1500);  // one IDLE before DONE and a new cycle
  net::Duration backoff = std::chrono::seconds(30);
  net::Limits limits;  // connection, SELECT, IDLE start, DONE, LOGOUT
};

IdleTimings default_idle_timings();

struct IdleWatch {
  ImapConfig config;  // the watcher's own copy
  std::int64_t account_id = 0;
  std::string folder;
};

// Sends "imap-update" {accountId, folder}; best effort.
using IdleNotify = std::function<void(const nlohmann::json& payload)>;

// Registers a watcher for the watch's key (a running one is told to stop) and starts it on a
// strand of `runtime`. Returns at once.
void start_idle_watcher(std::shared_ptr<IdleManager> manager, boost::asio::any_io_executor runtime,
                        IdleWatch watch, IdleNotify notify,
                        IdleTimings timings = default_idle_timings());

// "30s", "1500ms": the delay as the back-off line writes it.
std::string duration_text(net::Duration d);

}  // namespace ostrel::imap

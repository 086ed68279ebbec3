#pragma once
// Filing a sent message in the account's Sent folder, flagged \Seen, through the IMAP
// connection cache. A failure never fails the send: it is logged and answered as false.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "smtp/outgoing.hpp"

namespace ostrel::smtp {

// Stores raw bytes as one new message in a folder with the given flags (the connection
// cache's APPEND).
using SentAppender = std::function<boost::asio::awaitable<Status>(
    const imap::ImapConfig&, std::string folder, std::string bytes,
    std::vector<std::string> flags)>;

// Replaces the appender (the connection cache's pooled_append; null restores it). For tests.
void set_sent_appender(SentAppender appender);

// Appends `bytes` with \Seen; on failure writes "APPEND to Sent folder {} failed: {}" at Warn
// under `log_target` and yields false.
boost::asio::awaitable<bool> store_sent_copy(const SaveToSent& target, std::string bytes,
                                             std::string_view log_target);

}  // namespace ostrel::smtp

#pragma once
// The list fetches: a page of a folder's newest messages by sequence number, and its unseen
// messages with the highest UIDs, each answer made a MessageSummary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/session.hpp"
#include "imap/summary.hpp"

namespace ostrel::imap {

struct SeqRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool operator==(const SeqRange&) const = default;
};

// The sequence range of `limit` messages (0 counts as 1) before the `offset` newest of a
// folder of `exists` messages; none when nothing is left.
std::optional<SeqRange> fetch_range(std::uint32_t exists, std::uint32_t limit,
                                    std::uint32_t offset);

// The `limit` highest UIDs, highest first.
std::vector<std::uint32_t> newest_uids(std::vector<std::uint32_t> uids, std::uint32_t limit);

// UIDs in decimal joined by "," in the given order: no sorting, no ranges, repeats kept.
std::string uid_set_text(const std::vector<std::uint32_t>& uids);

// SELECT, then FETCH of the range. Only answers that carry a UID and lie in the range count;
// a refused FETCH is an error ("fetch item: …").
boost::asio::awaitable<Result<std::vector<MessageSummary>>> fetch_messages(Session& s,
                                                                           std::string folder,
                                                                           std::uint32_t limit,
                                                                           std::uint32_t offset);

// SELECT, UID SEARCH UNSEEN, then UID FETCH of the `limit` highest. A refused search is an
// error ("uid_search UNSEEN: …").
boost::asio::awaitable<Result<std::vector<MessageSummary>>> fetch_unread(Session& s,
                                                                         std::string folder,
                                                                         std::uint32_t limit);

}  // namespace ostrel::imap

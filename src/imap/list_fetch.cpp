/*
 * Builds message summaries for a folder on a given session in two ways: fetch_messages turns the
 * folder's message count into a sequence range, while fetch_unread searches the unseen UIDs and
 * keeps the highest. Both select the folder first and pass the FETCH replies to read_summaries,
 * with a filter that keeps only replies for the messages asked for.
 */
#include "imap/list_fetch.hpp"

#include <algorithm>
#include <functional>
#include <set>

#include "imap/client.hpp"
#include "imap/responses.hpp"
#include "imap/steps.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

namespace {

constexpr const char* kSummaryItems = "(UID FLAGS INTERNALDATE RFC822.HEADER)";

using Accept = std::function<bool(const FetchData&)>;

// Reads the FETCH answers of `tag` up to its completion. Answers the command did not ask for
// (flag updates of other messages, answers without a UID) go to the unsolicited queue.
asio::awaitable<Result<std::vector<MessageSummary>>> read_summaries(Session& s,
                                                                    const std::string& tag,
                                                                    const Accept& accept) {
  std::vector<MessageSummary> out;
  std::optional<std::string> unreadable;
  // The first unreadable FETCH is recorded but still consumed, so reading goes on to the tagged
  // completion; the error is returned only after that.
  auto done = co_await s.read_until_tagged(tag, [&](Response& r) {
    if (r.name != "FETCH") return false;
    auto f = read_fetch(r);
    if (!f) {
      if (!unreadable) unreadable = "unreadable FETCH response";
      return true;
    }
    if (!f->uid || !accept(*f)) return false;
    out.push_back(build_summary(*f));
    return true;
  });
  if (!done) co_return AppError::imap("fetch item: " + done.error());
  if (unreadable) co_return AppError::imap("fetch item: " + *unreadable);
  if (auto ok = expect_ok(*done); !ok) co_return AppError::imap("fetch item: " + ok.error());
  co_return out;
}

}  // namespace

std::optional<SeqRange> fetch_range(std::uint32_t exists, std::uint32_t limit,
                                    std::uint32_t offset) {
  // Example: exists=10, limit=3, offset=2 gives end=8, span=2 and start=6, so the range is 6:8. An
  // offset at or past the count leaves nothing.
  if (exists == 0 || exists <= offset) return std::nullopt;
  std::uint32_t end = exists - offset;
  std::uint32_t span = std::max<std::uint32_t>(limit, 1) - 1;
  // When the span would reach below message 1, the range is clipped to start at 1: exists=5,
  // limit=10, offset=0 gives 1:5.
  std::uint32_t start = end > span ? end - span : 1;
  return SeqRange{start, end};
}

std::vector<std::uint32_t> newest_uids(std::vector<std::uint32_t> uids, std::uint32_t limit) {
  std::sort(uids.begin(), uids.end(), std::greater<>());
  if (uids.size() > limit) uids.resize(limit);
  return uids;
}

std::string uid_set_text(const std::vector<std::uint32_t>& uids) {
  std::string out;
  for (std::size_t i = 0; i < uids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(uids[i]);
  }
  return out;
}

asio::awaitable<Result<std::vector<MessageSummary>>> fetch_messages(Session& s, std::string folder,
                                                                    std::uint32_t limit,
                                                                    std::uint32_t offset) {
  auto exists = co_await select_folder(s, folder);
  if (!exists) co_return exists.error();
  auto range = fetch_range(*exists, limit, offset);
  // An empty folder, or a page past the oldest message, gives an empty list rather than an error,
  // and no FETCH is sent.
  if (!range) co_return std::vector<MessageSummary>{};
  auto tag = co_await s.send_command("FETCH " + std::to_string(range->start) + ":" +
                                     std::to_string(range->end) + " " + kSummaryItems);
  if (!tag) co_return AppError::imap("fetch: " + tag.error());
  co_return co_await read_summaries(
      s, *tag, [&](const FetchData& f) { return f.seq >= range->start && f.seq <= range->end; });
}

asio::awaitable<Result<std::vector<MessageSummary>>> fetch_unread(Session& s, std::string folder,
                                                                  std::uint32_t limit) {
  if (auto sel = co_await select_folder(s, folder); !sel) co_return sel.error();
  std::vector<std::uint32_t> found;
  // Every SEARCH line within the command's reply is appended, so a result split over several
  // SEARCH responses is kept whole.
  auto searched = co_await s.run("UID SEARCH UNSEEN", [&](Response& r) {
    if (r.name != "SEARCH") return false;
    auto n = read_search(r);
    found.insert(found.end(), n.begin(), n.end());
    return true;
  });
  if (!searched) co_return AppError::imap("uid_search UNSEEN: " + searched.error());
  if (auto ok = expect_ok(*searched); !ok) {
    co_return AppError::imap("uid_search UNSEEN: " + ok.error());
  }
  std::vector<std::uint32_t> uids = newest_uids(std::move(found), limit);
  // With no unseen messages, uid_set_text would produce an empty set, so the function returns
  // before building a UID FETCH.
  if (uids.empty()) co_return std::vector<MessageSummary>{};
  auto tag = co_await s.send_command("UID FETCH " + uid_set_text(uids) + " " + kSummaryItems);
  if (!tag) co_return AppError::imap("uid_fetch: " + tag.error());
  std::set<std::uint32_t> wanted(uids.begin(), uids.end());
  co_return co_await read_summaries(s, *tag,
                                    [&](const FetchData& f) { return wanted.count(*f.uid) != 0; });
}

}  // namespace ostrel::imap

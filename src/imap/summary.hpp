#pragma once
// One message of a list fetch, made from a FETCH answer of UID, FLAGS, INTERNALDATE and the
// header block, and its JSON form with the keys in the order the page reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "imap/responses.hpp"

namespace ostrel::imap {

struct MessageSummary {
  std::uint32_t uid = 0;
  std::optional<std::string> subject;
  std::optional<std::string> from;
  std::vector<std::string> to;
  std::optional<std::int64_t> date;  // Unix seconds
  std::vector<std::string> flags;
  bool is_bulk = false;
  bool is_auto = false;
  std::string message_id;
  std::string in_reply_to;
  std::vector<std::string> references;
};

// System flags by their name without the backslash (\* is "MayCreate"); anything else,
// other case included, unchanged.
std::string flag_text(std::string_view flag);

// Strips Unicode white space, "<", ">" and double quotes from both ends, lowercases A-Z.
std::string normalize_message_id(std::string_view id);

// An INTERNALDATE ("05-Mar-2024 13:30:00 +0000") in Unix seconds; none when it does not fit.
std::optional<std::int64_t> parse_internal_date(std::string_view text);

// Never fails: a missing or unreadable header block leaves the header fields empty.
MessageSummary build_summary(const FetchData& fetch);

// Newest first by date, undated last; stable for equal dates.
void sort_newest_first(std::vector<MessageSummary>& list);

nlohmann::ordered_json to_json(const MessageSummary& s);
nlohmann::ordered_json to_json(const std::vector<MessageSummary>& list);

}  // namespace ostrel::imap

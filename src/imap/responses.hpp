#pragma once
// Reading the untagged data responses the client uses out of a parsed Response.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imap/protocol.hpp"

namespace ostrel::imap {

// The items of one FETCH answer that the mailbox commands read.
struct FetchData {
  std::uint32_t seq = 0;
  std::optional<std::uint32_t> uid;
  std::optional<std::vector<std::string>> flags;
  std::optional<std::string> internal_date;  // the first INTERNALDATE item, as sent
  std::optional<std::string> header;         // RFC822.HEADER or BODY[HEADER]
  std::optional<std::string> body;           // BODY[] or RFC822; the last one counts
};

// A FETCH response; none when the response is something else or its item list is malformed.
std::optional<FetchData> read_fetch(const Response& r);

// The value of the last item named `name` (upper case) in a FETCH response, or null; for
// taking a large item (a whole message) out of the response without copying it.
Value* fetch_item(Response& r, std::string_view name);
// The whole message of a FETCH response: its last BODY[] or RFC822 item, or null.
Value* fetch_body_item(Response& r);

struct ListEntry {
  std::vector<std::string> attributes;   // as sent
  std::optional<std::string> delimiter;  // none for NIL
  std::string name;
};
std::optional<ListEntry> read_list(const Response& r);

struct StatusEntry {
  std::string mailbox;
  std::optional<std::uint32_t> messages;
  std::optional<std::uint32_t> unseen;
};
std::optional<StatusEntry> read_status(const Response& r);

// The numbers of a SEARCH response (empty for other responses).
std::vector<std::uint32_t> read_search(const Response& r);

}  // namespace ostrel::imap

#pragma once
// One RFC 5322 mailbox as the sender writes it: an address alone, or a display name followed by
// the address in angle brackets. Non-ASCII names, local parts and domains are allowed; the
// domain must pass as written or after IDNA conversion.

#include <optional>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::smtp {

struct Mailbox {
  std::optional<std::string> name;  // unquoted; none when empty
  std::string address;              // local@domain as written
};

// Fails with "Invalid input", "Invalid email user" or "Invalid email domain".
Result<Mailbox, std::string> parse_mailbox(std::string_view text);

}  // namespace ostrel::smtp

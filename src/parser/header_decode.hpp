#pragma once
// Typed readings of raw header values (as header_block.hpp finds them): unstructured text with
// encoded words, message identifiers, address lists with groups, and dates. Every text is
// valid UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel::parser {

// Unstructured text (Subject and the like): unfolded, encoded words decoded, undeclared 8-bit
// bytes read as UTF-8 or Windows-1252. Not trimmed.
std::string decode_header_text(std::string_view raw_value);

// The identifiers of Message-ID, In-Reply-To, References or Content-ID, each without its
// angle brackets; a value without angle brackets gives its trimmed text as the one entry.
std::vector<std::string> decode_message_ids(std::string_view raw_value);

struct MailAddress {
  std::optional<std::string> name;
  std::optional<std::string> address;
};
struct AddressGroup {
  std::string name;
  std::vector<MailAddress> members;
};
using AddressItem = std::variant<MailAddress, AddressGroup>;
using AddressList = std::vector<AddressItem>;

// Every entry of the list in order; an entry GMime cannot read as an address (a display name
// alone, an empty "<>") is kept as a name without address.
AddressList decode_address_list(std::string_view raw_value);

// Every address of the list in order, the members of each group in its place.
std::vector<MailAddress> flatten_addresses(const AddressList& list);

// "Name <address>", the name alone or the address alone (each trimmed); "" when both are
// empty.
std::string address_text(const MailAddress& a);

struct HeaderDate {
  std::uint16_t year;
  std::uint8_t month, day, hour, minute, second;
  std::uint8_t zone_hours, zone_minutes;
  bool zone_west;  // the zone lies west of UTC
};

// The date-time as written, in its own zone; none when the value is no date.
std::optional<HeaderDate> decode_date(std::string_view raw_value);

// The moment of the date-time in Unix seconds, its zone offset applied.
std::int64_t unix_seconds(const HeaderDate& d);

}  // namespace ostrel::parser

namespace ostrel::parser {

// A header's value as text, typed by its name: message identifiers give the last identifier;
// address lists, dates, Content-Type and Content-Disposition have no text; any other header is
// unstructured text.
std::optional<std::string> header_value_text(std::string_view name, std::string_view raw_value);

}  // namespace ostrel::parser

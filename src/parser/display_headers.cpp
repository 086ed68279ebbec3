// The display header pairs of the reader's view.

#include <fmt/format.h>

#include "parser/parsed_message.hpp"

namespace ostrel::parser {

// Adds the pair only when the value exists and is not blank; the trimmed text is what gets stored.
void push_header_pair(std::vector<std::pair<std::string, std::string>>& pairs,
                      std::string_view name, const std::optional<std::string>& value) {
  if (!value) return;
  std::string_view v = trim(*value);
  if (v.empty()) return;
  pairs.emplace_back(std::string(name), std::string(v));
}

namespace {

void format_one(const MailAddress& a, std::vector<std::string>& out) {
  std::string text = address_text(a);
  if (!text.empty()) out.push_back(std::move(text));
}

}  // namespace

// Addresses whose text comes out empty are dropped. If none remain, the result is none, as for a
// missing header; otherwise the texts are joined with ", ".
std::optional<std::string> format_address_list(const std::optional<AddressList>& list) {
  if (!list) return std::nullopt;
  std::vector<std::string> parts;
  for (const MailAddress& a : flatten_addresses(*list)) format_one(a, parts);
  if (parts.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(parts, ", "));
}

std::string format_header_date(const HeaderDate& d) {
  std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", d.year, d.month, d.day, d.hour,
                              d.minute, d.second);
  // A zero offset is written "Z" whatever zone_west says; zone_west with 5 hours gives "-05:00".
  if (d.zone_hours == 0 && d.zone_minutes == 0) return s + "Z";
  return s + fmt::format("{}{:02}:{:02}", d.zone_west ? '-' : '+', d.zone_hours, d.zone_minutes);
}

}  // namespace ostrel::parser

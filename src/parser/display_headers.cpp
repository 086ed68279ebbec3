// The display header pairs of the reader's view.

#include <fmt/format.h>

#include "parser/parsed_message.hpp"

namespace ostrel::parser {

void push_header_pair(std::vector<std::pair<std::string, std::string>>& pairs,
                      std::string_view name, const std::optional<std::string>& value) {
  if (!value) return;
  std::string_view v = trim(*value);
  if (v.empty()) return;
  pairs.emplace_back(std::string(name), std::string(v));
}

namespace {

void format_one(const MailAddress& a, std::vector<std::string>& out) {
  std::string_view name = a.name ? trim(*a.name) : std::string_view();
  std::string_view addr = a.address ? trim(*a.address) : std::string_view();
  if (!name.empty() && !addr.empty()) {
    out.push_back(fmt::format("{} <{}>", name, addr));
  } else if (!name.empty()) {
    out.emplace_back(name);
  } else if (!addr.empty()) {
    out.emplace_back(addr);
  }
}

}  // namespace

std::optional<std::string> format_address_list(const std::optional<AddressList>& list) {
  if (!list) return std::nullopt;
  std::vector<std::string> parts;
  for (const AddressItem& item : *list) {
    if (auto* a = std::get_if<MailAddress>(&item)) {
      format_one(*a, parts);
    } else {
      for (const MailAddress& m : std::get<AddressGroup>(item).members) format_one(m, parts);
    }
  }
  if (parts.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(parts, ", "));
}

std::string format_header_date(const HeaderDate& d) {
  std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", d.year, d.month, d.day, d.hour,
                              d.minute, d.second);
  if (d.zone_hours == 0 && d.zone_minutes == 0) return s + "Z";
  return s + fmt::format("{}{:02}:{:02}", d.zone_west ? '-' : '+', d.zone_hours, d.zone_minutes);
}

}  // namespace ostrel::parser

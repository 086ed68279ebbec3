/*
 * Turns raw header values into text, identifiers, addresses and dates. Every path unfolds the
 * value first. It then either hands the value to GMime with the shared options from gmime_options
 * or scans it by hand, and passes each result through sanitize_utf8. For address lists,
 * split_entries cuts the value into top-level entries and groups, GMime reads each entry
 * separately, and name_only supplies the reading when GMime yields no mailbox. header_value_text
 * picks one of these readings by header name.
 */
#include "parser/header_decode.hpp"

#include <chrono>

#include "json/utf8.hpp"
#include "parser/gmime_support.hpp"
#include "parser/header_block.hpp"

namespace ostrel::parser {

std::string decode_header_text(std::string_view raw_value) {
  std::string text = unfold(raw_value);
  // When GMime returns null, the unfolded text itself is sanitized instead; GFreeString frees
  // GMime's copy at scope end.
  GFreeString decoded(g_mime_utils_header_decode_text(gmime_options(), text.c_str()));
  return sanitize_utf8(decoded.p ? std::string_view(decoded.p) : std::string_view(text));
}

std::vector<std::string> decode_message_ids(std::string_view raw_value) {
  std::string text = unfold(raw_value);
  std::vector<std::string> ids;
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find('<', pos);
    if (open == std::string::npos) break;
    // An '<' with no later '>' ends the scan, so a trailing unclosed identifier is dropped once
    // some identifier was found.
    std::size_t close = text.find('>', open + 1);
    if (close == std::string::npos) break;
    std::string_view id = trim(std::string_view(text).substr(open + 1, close - open - 1));
    if (!id.empty()) ids.push_back(sanitize_utf8(id));
    pos = close + 1;
  }
  // A value with no bracketed identifier, such as "abc@host", yields its trimmed text as the only
  // entry.
  if (ids.empty()) {
    std::string_view t = trim(text);
    if (!t.empty()) ids.push_back(sanitize_utf8(t));
  }
  return ids;
}

namespace {

// One top-level piece of an address list: a plain entry, or a group with its member entries.
struct RawEntry {
  // text holds a plain entry; for a group, group_name is the raw text before ':' and members are
  // the raw entries up to ';'.
  std::string text;
  bool group = false;
  std::string group_name;
  std::vector<std::string> members;
};

// Splits the list at commas outside quotes, comments and angle brackets; "name:" outside them
// opens a group that ";" closes.
std::vector<RawEntry> split_entries(std::string_view s) {
  std::vector<RawEntry> out;
  std::string cur;
  RawEntry group;
  bool in_group = false, in_quote = false;
  int comment = 0, angle = 0;
  // Entries of blanks only are dropped, so "a@x,,b@y" gives two entries; inside a group they go to
  // the group's members.
  auto flush = [&] {
    if (!trim(cur).empty()) {
      if (in_group) {
        group.members.push_back(cur);
      } else {
        out.push_back({cur, false, {}, {}});
      }
    }
    cur.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (in_quote) {
      cur += c;
      // A backslash copies the next byte too, so an escaped quote does not close the string.
      if (c == '\\' && i + 1 < s.size()) {
        cur += s[++i];
      } else if (c == '"') {
        in_quote = false;
      }
      continue;
    }
    if (comment > 0) {
      cur += c;
      if (c == '\\' && i + 1 < s.size()) {
        cur += s[++i];
      } else if (c == '(') {
        // Comments nest: "(a (b) c)" closes only at the second ')'.
        ++comment;
      } else if (c == ')') {
        --comment;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_quote = true;
        cur += c;
        break;
      case '(':
        ++comment;
        cur += c;
        break;
      case '<':
        ++angle;
        cur += c;
        break;
      case '>':
        // A stray '>' is kept as text but never drives the depth below zero.
        if (angle > 0) --angle;
        cur += c;
        break;
      case ',':
        if (angle == 0) {
          flush();
        } else {
          cur += c;
        }
        break;
      case ':':
        // The first ':' outside brackets opens a group named by the text so far, so "Team: a@x,
        // b@y;" gives group "Team" with two members; further colons inside it are plain text.
        if (angle == 0 && !in_group) {
          group = RawEntry{{}, true, cur, {}};
          in_group = true;
          cur.clear();
        } else {
          cur += c;
        }
        break;
      case ';':
        if (angle == 0 && in_group) {
          flush();
          out.push_back(std::move(group));
          group = RawEntry{};
          in_group = false;
        } else {
          cur += c;
        }
        break;
      default:
        cur += c;
    }
  }
  flush();
  // A group never closed by ';' is still kept, with the members read so far.
  if (in_group) out.push_back(std::move(group));
  return out;
}

std::string decode_phrase(std::string_view raw) {
  std::string s(trim(raw));
  // A quoted phrase loses its quotes and backslash escapes before GMime decodes it: "\"Doe, J\""
  // becomes Doe, J.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    std::string inner;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      // The i + 2 check keeps a backslash just before the closing quote as a literal byte.
      if (s[i] == '\\' && i + 2 < s.size()) ++i;
      inner += s[i];
    }
    s = inner;
  }
  GFreeString decoded(g_mime_utils_header_decode_phrase(gmime_options(), s.c_str()));
  return sanitize_utf8(decoded.p ? std::string_view(decoded.p) : std::string_view(s));
}

std::optional<std::string> nonempty(const char* s) {
  // Null and "" both map to none, so empty names from GMime do not become empty strings.
  if (!s || !*s) return std::nullopt;
  return sanitize_utf8(s);
}

// An entry GMime does not take: the text before "<" (or all of it) as the name.
MailAddress name_only(std::string_view entry) {
  std::size_t lt = entry.find('<');
  std::string name = decode_phrase(entry.substr(0, lt));
  std::optional<std::string> address;
  if (lt != std::string_view::npos) {
    std::size_t gt = entry.find('>', lt);
    std::string_view inner =
        trim(entry.substr(lt + 1, gt == std::string_view::npos ? gt : gt - lt - 1));
    if (!inner.empty()) address = sanitize_utf8(inner);
  }
  // An empty decoded name becomes none, so "<>" yields neither name nor address.
  return {name.empty() ? std::nullopt : std::optional<std::string>(name), address};
}

std::vector<MailAddress> mailboxes_of(InternetAddressList* list) {
  std::vector<MailAddress> out;
  int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    // Any address GMime returns that is not a mailbox, such as a group, is skipped.
    if (!INTERNET_ADDRESS_IS_MAILBOX(a)) continue;
    out.push_back({nonempty(internet_address_get_name(a)),
                   nonempty(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))});
  }
  return out;
}

std::vector<MailAddress> read_entry(const std::string& entry) {
  // A null list means GMime read nothing; otherwise the list is unreferenced once its mailboxes
  // have been copied out as new strings.
  InternetAddressList* list = internet_address_list_parse(gmime_options(), entry.c_str());
  std::vector<MailAddress> out;
  if (list) {
    out = mailboxes_of(list);
    g_object_unref(list);
  }
  // Each entry thus yields at least one address, possibly a name-only one.
  if (out.empty()) out.push_back(name_only(entry));
  return out;
}

}  // namespace

AddressList decode_address_list(std::string_view raw_value) {
  AddressList list;
  for (const RawEntry& e : split_entries(unfold(raw_value))) {
    if (e.group) {
      AddressGroup g{decode_phrase(e.group_name), {}};
      for (const auto& m : e.members) {
        for (auto& a : read_entry(m)) g.members.push_back(std::move(a));
      }
      list.emplace_back(std::move(g));
    } else {
      for (auto& a : read_entry(e.text)) list.emplace_back(std::move(a));
    }
  }
  return list;
}

std::vector<MailAddress> flatten_addresses(const AddressList& list) {
  std::vector<MailAddress> out;
  for (const AddressItem& item : list) {
    if (auto* a = std::get_if<MailAddress>(&item)) {
      out.push_back(*a);
    } else {
      const auto& members = std::get<AddressGroup>(item).members;
      out.insert(out.end(), members.begin(), members.end());
    }
  }
  return out;
}

std::string address_text(const MailAddress& a) {
  std::string_view name = a.name ? trim(*a.name) : std::string_view();
  std::string_view addr = a.address ? trim(*a.address) : std::string_view();
  if (!name.empty() && !addr.empty()) return std::string(name) + " <" + std::string(addr) + ">";
  return std::string(name.empty() ? addr : name);
}

std::int64_t unix_seconds(const HeaderDate& d) {
  namespace c = std::chrono;
  // Midnight of the civil date in Unix seconds, plus the time of day: 1970-01-02 10:00 gives 86400
  // + 36000 = 122400.
  auto date = c::sys_days(c::year(d.year) / c::month(d.month) / c::day(d.day));
  std::int64_t local = c::duration_cast<c::seconds>(date.time_since_epoch()).count() +
                       d.hour * 3600 + d.minute * 60 + d.second;
  std::int64_t offset = d.zone_hours * 3600 + d.zone_minutes * 60;
  // A zone west of UTC runs behind it, so its offset is added: 12:00 -0500 is 17:00 UTC, and 10:00
  // +0200 becomes 122400 - 7200.
  return d.zone_west ? local + offset : local - offset;
}

std::optional<HeaderDate> decode_date(std::string_view raw_value) {
  std::string text = unfold(raw_value);
  GDateTime* d = g_mime_utils_header_decode_date(text.c_str());
  if (!d) return std::nullopt;
  // The offset comes in microseconds; dividing by G_TIME_SPAN_MINUTE gives minutes, so -05:30
  // becomes -330, stored as west with 5 hours and 30 minutes.
  gint64 offset_min = g_date_time_get_utc_offset(d) / G_TIME_SPAN_MINUTE;
  bool west = offset_min < 0;
  if (west) offset_min = -offset_min;
  HeaderDate out{static_cast<std::uint16_t>(g_date_time_get_year(d)),
                 static_cast<std::uint8_t>(g_date_time_get_month(d)),
                 static_cast<std::uint8_t>(g_date_time_get_day_of_month(d)),
                 static_cast<std::uint8_t>(g_date_time_get_hour(d)),
                 static_cast<std::uint8_t>(g_date_time_get_minute(d)),
                 static_cast<std::uint8_t>(g_date_time_get_second(d)),
                 static_cast<std::uint8_t>(offset_min / 60),
                 static_cast<std::uint8_t>(offset_min % 60),
                 west};
  g_date_time_unref(d);
  return out;
}

}  // namespace ostrel::parser

namespace ostrel::parser {

namespace {

// These headers carry message identifiers; only the last one, "b@y" of "<a@x> <b@y>", becomes the
// text.
constexpr std::string_view kIdHeaders[] = {"Message-ID", "In-Reply-To", "References", "Content-ID"};
constexpr std::string_view kUntextedHeaders[] = {
    "From", "To", "Cc", "Bcc", "Reply-To", "Sender", "Date", "Content-Type", "Content-Disposition"};

bool is_list_header(std::string_view name) {
  // The name must go on past the prefix, so a header named exactly "List-" stays text.
  return name.size() > 5 && iequals(name.substr(0, 5), "List-");
}

}  // namespace

std::optional<std::string> header_value_text(std::string_view name, std::string_view raw_value) {
  for (auto h : kIdHeaders) {
    if (iequals(name, h)) {
      auto ids = decode_message_ids(raw_value);
      if (ids.empty()) return std::nullopt;
      return ids.back();
    }
  }
  for (auto h : kUntextedHeaders) {
    if (iequals(name, h)) return std::nullopt;
  }
  if (is_list_header(name)) return std::nullopt;
  return decode_header_text(raw_value);
}

}  // namespace ostrel::parser

/*
 * Builds a MessageSummary from one FetchData. Flags become display names, and the header block
 * gives subject, addresses, date, list and auto-reply markers and message ids. INTERNALDATE
 * supplies the date only when the Date header gave none. sort_newest_first orders the summaries,
 * and to_json writes them with a fixed key order. The UTF-8 helpers walk text by code point so
 * that Unicode spaces and id edge characters can be trimmed; their callers pass text through
 * sanitize_utf8 first.
 */
#include "imap/summary.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "json/utf8.hpp"
#include "parser/header_block.hpp"
#include "parser/header_decode.hpp"

namespace ostrel::imap {

namespace {

using parser::HeaderBlock;

// Wire names match exactly and case-sensitively, so a flag written with other casing passes
// through flag_text unchanged.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kSystemFlags{{
    {"\\Seen", "Seen"},
    {"\\Answered", "Answered"},
    {"\\Flagged", "Flagged"},
    {"\\Deleted", "Deleted"},
    {"\\Draft", "Draft"},
    {"\\Recent", "Recent"},
    {"\\*", "MayCreate"},
}};

bool is_unicode_space(char32_t c) {
  // The Unicode White_Space characters, used both to trim id edges and to split References.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_id_edge(char32_t c) {
  return c == '<' || c == '>' || c == '"' || is_unicode_space(c);
}

// The code point that starts at `i` of valid UTF-8 text, and its length.
std::pair<char32_t, std::size_t> code_point_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // Length comes from the lead byte alone: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four. The bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 0xE9 with length 2.
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text yields U+FFFD with a step of one byte, so loops
  // still advance.
  if (i + len > s.size()) return {0xFFFD, 1};
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, len};
}

// Start of the code point that ends just before `end`.
std::size_t code_point_before(std::string_view s, std::size_t end) {
  // Steps back over continuation bytes (10xxxxxx) to the lead byte; end must be above zero, which
  // the callers' non-empty checks ensure.
  std::size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

int month_number(std::string_view m) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    // Month names match case-insensitively; 0 means no month, and parse_internal_date rejects it.
    if (parser::iequals(m, kMonths[i])) return i + 1;
  }
  return 0;
}

bool digits(std::string_view s, int& out) {
  // Empty text is not a number, and every character must be an ASCII digit, so no sign is
  // accepted.
  if (s.empty()) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

std::optional<std::string> header_text(std::string_view data, const HeaderBlock& block,
                                       std::string_view name) {
  // When a header repeats, only its last field is read.
  const parser::HeaderField* f = parser::find_last(block.fields, name);
  if (!f) return std::nullopt;
  return parser::decode_header_text(parser::raw_value(data, *f));
}

std::vector<std::string> addresses(std::string_view data, const HeaderBlock& block,
                                   std::string_view name) {
  std::vector<std::string> out;
  const parser::HeaderField* f = parser::find_last(block.fields, name);
  if (!f) return out;
  // Each address from the decoded list, after flattening, becomes one text entry.
  for (const auto& a :
       parser::flatten_addresses(parser::decode_address_list(parser::raw_value(data, *f)))) {
    out.push_back(parser::address_text(a));
  }
  return out;
}

bool is_bulk(std::string_view data, const HeaderBlock& block) {
  // Any List-Unsubscribe or List-Id field marks bulk whatever its value. Failing that, a
  // Precedence containing "bulk" or "list" anywhere counts, so "junk-list" does too.
  if (parser::find_last(block.fields, "List-Unsubscribe")) return true;
  if (parser::find_last(block.fields, "List-Id")) return true;
  auto precedence = header_text(data, block, "Precedence");
  if (!precedence) return false;
  std::string p = parser::to_lower(*precedence);
  return p.find("bulk") != std::string::npos || p.find("list") != std::string::npos;
}

bool is_auto(std::string_view data, const HeaderBlock& block) {
  auto text = header_text(data, block, "Auto-Submitted");
  if (!text) return false;
  std::string_view t = parser::trim(*text);
  // An Auto-Submitted that is empty or "no" (any case) is not automatic; any other value, such as
  // auto-replied, is.
  if (t.empty()) return false;
  return !parser::iequals(t, "no");
}

// The first (or last) message id of a header, normalized; "" when there is none.
std::string message_id_of(std::string_view data, const HeaderBlock& block, std::string_view name,
                          bool last) {
  const parser::HeaderField* f = parser::find_last(block.fields, name);
  if (!f) return {};
  auto ids = parser::decode_message_ids(parser::raw_value(data, *f));
  if (ids.empty()) return {};
  // The caller chooses: Message-ID takes the first id and In-Reply-To the last.
  return normalize_message_id(last ? ids.back() : ids.front());
}

std::vector<std::string> references_of(std::string_view data, const HeaderBlock& block) {
  std::vector<std::string> out;
  const parser::HeaderField* f = parser::find_last(block.fields, "References");
  if (!f) return out;
  // Split on Unicode spaces and normalized token by token, so "<a@x> <B@y>" gives a@x and b@y.
  std::string text = sanitize_utf8(parser::unfold(parser::raw_value(data, *f)));
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && !is_unicode_space(code_point_at(text, j).first)) {
      j += code_point_at(text, j).second;
    }
    if (std::string id = normalize_message_id(std::string_view(text).substr(i, j - i));
        !id.empty()) {
      out.push_back(std::move(id));
    }
    // Skips the single space code point that ended the token. Runs of spaces make empty tokens,
    // which normalize to "" and are dropped.
    i = j < text.size() ? j + code_point_at(text, j).second : j;
  }
  return out;
}

void read_headers(std::string_view data, MessageSummary& s) {
  HeaderBlock block = parser::parse_header_block(data);
  if (auto subject = header_text(data, block, "Subject")) {
    // Subject is trimmed; From keeps only its first address, while To keeps all of them.
    s.subject = std::string(parser::trim(*subject));
  }
  auto from = addresses(data, block, "From");
  if (!from.empty()) s.from = std::move(from.front());
  s.to = addresses(data, block, "To");
  if (const parser::HeaderField* f = parser::find_last(block.fields, "Date")) {
    if (auto d = parser::decode_date(parser::raw_value(data, *f))) {
      // A Date that does not decode leaves date empty, so INTERNALDATE can stand in.
      s.date = parser::unix_seconds(*d);
    }
  }
  s.is_bulk = is_bulk(data, block);
  s.is_auto = is_auto(data, block);
  s.message_id = message_id_of(data, block, "Message-ID", false);
  s.in_reply_to = message_id_of(data, block, "In-Reply-To", true);
  s.references = references_of(data, block);
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& s) {
  return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string flag_text(std::string_view flag) {
  for (const auto& [wire, name] : kSystemFlags) {
    if (flag == wire) return std::string(name);
  }
  // Keyword flags are only passed through sanitize_utf8.
  return sanitize_utf8(flag);
}

std::string normalize_message_id(std::string_view raw) {
  std::string text = sanitize_utf8(raw);
  std::string_view s = text;
  while (!s.empty() && is_id_edge(code_point_at(s, 0).first)) {
    s.remove_prefix(code_point_at(s, 0).second);
  }
  while (!s.empty()) {
    std::size_t start = code_point_before(s, s.size());
    if (!is_id_edge(code_point_at(s, start).first)) break;
    s = s.substr(0, start);
  }
  return parser::to_lower(s);
}

std::optional<std::int64_t> parse_internal_date(std::string_view text) {
  // dd-Mon-yyyy hh:mm:ss +zzzz, the day possibly space-padded.
  std::string_view t = parser::trim(text);
  std::size_t dash1 = t.find('-');
  // Needs at least 22 characters after the first dash; the exact length check below then pins the
  // rest to 23.
  if (dash1 == std::string_view::npos || t.size() < dash1 + 22) return std::nullopt;
  int day = 0, year = 0, hh = 0, mm = 0, ss = 0, zone = 0;
  if (!digits(parser::trim(t.substr(0, dash1)), day)) return std::nullopt;
  std::string_view rest = t.substr(dash1 + 1);  // Mon-yyyy hh:mm:ss +zzzz
  // Fixed offsets in "Mar-2024 13:30:00 +0000": dash at 3, space at 8, colons at 11 and 14, space
  // at 17, sign at 18, zone digits 19 to 22.
  if (rest.size() != 4 + 5 + 9 + 5 || rest[3] != '-' || rest[8] != ' ' || rest[11] != ':' ||
      rest[14] != ':' || rest[17] != ' ') {
    return std::nullopt;
  }
  int month = month_number(rest.substr(0, 3));
  char sign = rest[18];
  if (month == 0 || (sign != '+' && sign != '-') || !digits(rest.substr(4, 4), year) ||
      !digits(rest.substr(9, 2), hh) || !digits(rest.substr(12, 2), mm) ||
      !digits(rest.substr(15, 2), ss) || !digits(rest.substr(19, 4), zone)) {
    return std::nullopt;
  }
  namespace c = std::chrono;
  auto ymd = c::year(year) / c::month(month) / c::day(day);
  // The year/month/day check rejects days such as 30-Feb. Seconds up to 60 allow a leap second,
  // and zone minutes above 59, as in +0075, are refused.
  if (!ymd.ok() || hh > 23 || mm > 59 || ss > 60 || zone % 100 > 59) return std::nullopt;
  // Zone +0530 splits into hours 5 and minutes 30, with the sign carried as a separate flag.
  parser::HeaderDate d{static_cast<std::uint16_t>(year),
                       static_cast<std::uint8_t>(month),
                       static_cast<std::uint8_t>(day),
                       static_cast<std::uint8_t>(hh),
                       static_cast<std::uint8_t>(mm),
                       static_cast<std::uint8_t>(ss),
                       static_cast<std::uint8_t>(zone / 100),
                       static_cast<std::uint8_t>(zone % 100),
                       sign == '-'};
  return parser::unix_seconds(d);
}

MessageSummary build_summary(const FetchData& fetch) {
  MessageSummary s;
  // A FETCH without UID gives uid 0.
  s.uid = fetch.uid.value_or(0);
  if (fetch.flags) {
    for (const auto& f : *fetch.flags) s.flags.push_back(flag_text(f));
  }
  if (fetch.header) read_headers(*fetch.header, s);
  if (!s.date && fetch.internal_date) s.date = parse_internal_date(*fetch.internal_date);
  return s;
}

void sort_newest_first(std::vector<MessageSummary>& list) {
  std::stable_sort(list.begin(), list.end(), [](const MessageSummary& a, const MessageSummary& b) {
    // A dated summary sorts before an undated one, and two undated ones compare equal and keep
    // their order, so dates 5, none, 9 become 9, 5, none.
    if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
    return *a.date > *b.date;
  });
}

nlohmann::ordered_json to_json(const MessageSummary& s) {
  nlohmann::ordered_json j;
  j["uid"] = s.uid;
  j["subject"] = text_or_null(s.subject);
  j["from"] = text_or_null(s.from);
  j["to"] = s.to;
  j["date"] = s.date ? nlohmann::ordered_json(*s.date) : nlohmann::ordered_json(nullptr);
  // snippet is always null and hasAttachments always false in this form.
  j["snippet"] = nullptr;
  j["flags"] = s.flags;
  j["hasAttachments"] = false;
  j["isBulk"] = s.is_bulk;
  j["isAuto"] = s.is_auto;
  // messageId and inReplyTo are "" rather than null when absent.
  j["messageId"] = s.message_id;
  j["inReplyTo"] = s.in_reply_to;
  j["references"] = s.references;
  return j;
}

nlohmann::ordered_json to_json(const std::vector<MessageSummary>& list) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& s : list) out.push_back(to_json(s));
  return out;
}

}  // namespace ostrel::imap

// The unsubscribe targets of a mailing-list message (List-Unsubscribe, List-Unsubscribe-Post).

#include "json/utf8.hpp"
#include "parser/parsed_message.hpp"

namespace ostrel::parser {

std::optional<std::string> raw_header_text(const MimeMessage& msg, std::string_view name) {
  auto raw = msg.header(msg.root(), name);
  // A header whose raw bytes are not valid UTF-8 is treated as absent, so no target is built from
  // undecodable bytes.
  if (!raw || !is_valid_utf8(*raw)) return std::nullopt;
  return std::string(*raw);
}

namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

}  // namespace

void classify_unsubscribe_entry(std::string_view entry, std::optional<std::string>& mailto,
                                std::optional<std::string>& http) {
  // Strips blanks, any number of angle brackets, then blanks again: " <mailto:a@b> " becomes
  // "mailto:a@b". Under 7 bytes no scheme prefix can match.
  std::string_view e = trim(entry);
  while (!e.empty() && e.front() == '<') e.remove_prefix(1);
  while (!e.empty() && e.back() == '>') e.remove_suffix(1);
  e = trim(e);
  if (e.size() < 7) return;
  if (starts_with_nocase(e, "mailto:")) {
    // The first entry of each scheme wins; later ones are ignored.
    if (!mailto) mailto = std::string(e);
  } else if (starts_with_nocase(e, "https://") || starts_with_nocase(e, "http://")) {
    if (!http) http = std::string(e);
  }
}

std::optional<UnsubscribeInfo> build_unsubscribe_info(const MimeMessage& msg) {
  auto header = raw_header_text(msg, "List-Unsubscribe");
  if (!header) return std::nullopt;
  std::string_view list = trim(*header);
  if (list.empty()) return std::nullopt;

  UnsubscribeInfo info;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    char c = i < list.size() ? list[i] : ',';
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth > 0) --depth;
    } else if (c == ',' && (depth == 0 || i == list.size())) {
      classify_unsubscribe_entry(list.substr(start, i - start), info.mailto, info.http);
      start = i + 1;
    }
  }
  // Without a usable target there is no unsubscribe info at all.
  if (!info.mailto && !info.http) return std::nullopt;

  std::string post = raw_header_text(msg, "List-Unsubscribe-Post").value_or("");
  std::string_view rest = post;
  while (true) {
    std::size_t comma = rest.find(',');
    std::string_view piece = trim(rest.substr(0, comma));
    // One-click requires a comma-separated piece equal to "List-Unsubscribe=One-Click", ignoring
    // case. A missing header gives one empty piece, so one_click stays false.
    if (piece.size() == 26 && iequals(piece, "List-Unsubscribe=One-Click")) info.one_click = true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return info;
}

}  // namespace ostrel::parser

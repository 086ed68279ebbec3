// "cid:" references in the HTML body replaced by data: URIs of the parts they name.

#include <algorithm>
#include <unordered_map>

#include "parser/base64.hpp"
#include "parser/header_decode.hpp"
#include "parser/parsed_message.hpp"

namespace ostrel::parser {

namespace {

// A byte that could continue an identifier: a match of "cid:logo" inside "cid:logo2" or
// "cid:logo.png" names another part.
bool continues_identifier(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '@':
    case '+':
    case '%':
    case '$':
    case '!':
    case '*':
    case '/':
    case '=':
    case '?':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
    case '~':
    case '#':
      return true;
    default:
      return static_cast<unsigned char>(c) >= 0x80;
  }
}

bool is_token_char(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u <= 32 || u >= 127) return false;
  return std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

// The type written into a data: URI: only RFC 2045 tokens, so nothing can break out of it.
std::string data_uri_type(const MimePart& part) {
  if (part.content_type && is_token(part.content_type->type) &&
      (!part.content_type->subtype || is_token(*part.content_type->subtype))) {
    return attachment_content_type(part);
  }
  return "application/octet-stream";
}

std::optional<std::string> content_id(const MimeMessage& msg, const MimePart& part) {
  auto raw = msg.header(part, "Content-ID");
  if (!raw) return std::nullopt;
  auto text = header_value_text("Content-ID", *raw);
  if (!text) return std::nullopt;
  std::string_view id = trim(*text);
  while (!id.empty() && id.front() == '<') id.remove_prefix(1);
  while (!id.empty() && id.back() == '>') id.remove_suffix(1);
  if (id.empty()) return std::nullopt;
  return std::string(id);
}

}  // namespace

namespace {

// The parts that carry a Content-ID, in part order. Identifiers made only of identifier bytes
// are found by the run that follows "cid:"; any other (with blanks, quotes, …) by comparison.
struct CidIndex {
  std::unordered_map<std::string, std::size_t> plain;  // identifier -> first part with it
  std::vector<std::pair<std::string, std::size_t>> odd;

  explicit CidIndex(const MimeMessage& msg) {
    for (std::size_t i = 0; i < msg.parts.size(); ++i) {
      auto id = content_id(msg, msg.parts[i]);
      if (!id) continue;
      bool is_plain = std::all_of(id->begin(), id->end(), continues_identifier);
      if (is_plain) {
        plain.emplace(*id, i);
      } else {
        odd.emplace_back(*id, i);
      }
    }
  }

  // The first part (in part order) whose reference stands at `at`, just after "cid:", with no
  // identifier byte after it; and the identifier's length.
  std::optional<std::pair<std::size_t, std::size_t>> match(std::string_view html,
                                                           std::size_t at) const {
    std::optional<std::pair<std::size_t, std::size_t>> best;
    std::size_t run = at;
    while (run < html.size() && continues_identifier(html[run])) ++run;
    if (run > at) {
      auto it = plain.find(std::string(html.substr(at, run - at)));
      if (it != plain.end()) best = std::pair{it->second, run - at};
    }
    for (const auto& [id, part] : odd) {
      if (best && best->first < part) break;
      std::size_t end = at + id.size();
      if (html.substr(at, id.size()) != id) continue;
      if (end < html.size() && continues_identifier(html[end])) continue;
      best = std::pair{part, id.size()};
      break;
    }
    return best;
  }
};

}  // namespace

std::string inline_cid_images(std::string html, const MimeMessage& msg) {
  constexpr std::string_view kCid = "cid:";
  std::size_t pos = html.find(kCid);
  if (pos == std::string::npos) return html;
  CidIndex index(msg);
  if (index.plain.empty() && index.odd.empty()) return html;

  struct Hit {
    std::size_t at, part, len;
  };
  std::vector<Hit> hits;
  std::unordered_map<std::size_t, std::string> types;  // part -> its data: URI type
  std::size_t size = html.size();
  for (; pos != std::string::npos; pos = html.find(kCid, pos)) {
    auto m = index.match(html, pos + kCid.size());
    if (!m) {
      pos += kCid.size();
      continue;
    }
    auto [part, len] = *m;
    auto t = types.try_emplace(part, data_uri_type(msg.parts[part])).first;
    hits.push_back({pos, part, len});
    size += 13 + t->second.size() + base64_length(msg.parts[part].contents.size());
    pos += kCid.size() + len;
  }
  if (hits.empty()) return html;

  // One output buffer, each image encoded straight into it.
  std::string out;
  out.reserve(size);
  std::size_t from = 0;
  for (const Hit& h : hits) {
    out.append(html, from, h.at - from);
    out += "data:";
    out += types[h.part];
    out += ";base64,";
    base64_append(out, msg.parts[h.part].contents);
    from = h.at + kCid.size() + h.len;
  }
  out.append(html, from, std::string::npos);
  return out;
}

}  // namespace ostrel::parser

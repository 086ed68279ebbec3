// "cid:" references in the HTML body replaced by data: URIs of the parts they name.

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

// Offsets of the whole-identifier occurrences of `ref` in `html`, left to right, not overlapping.
std::vector<std::size_t> find_references(std::string_view html, std::string_view ref) {
  std::vector<std::size_t> at;
  std::size_t pos = 0;
  while ((pos = html.find(ref, pos)) != std::string_view::npos) {
    std::size_t end = pos + ref.size();
    if (end < html.size() && continues_identifier(html[end])) {
      ++pos;
      continue;
    }
    at.push_back(pos);
    pos = end;
  }
  return at;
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

std::string inline_cid_images(std::string html, const MimeMessage& msg) {
  if (html.find("cid:") == std::string::npos) return html;
  for (const MimePart& part : msg.parts) {
    auto id = content_id(msg, part);
    if (!id) continue;
    std::string ref = "cid:" + *id;
    auto at = find_references(html, ref);
    if (at.empty()) continue;
    std::string uri = "data:" + data_uri_type(part) + ";base64," + base64_encode(part.contents);
    std::string out;
    out.reserve(html.size() + at.size() * uri.size());
    std::size_t from = 0;
    for (std::size_t p : at) {
      out.append(html, from, p - from);
      out += uri;
      from = p + ref.size();
    }
    out.append(html, from, std::string::npos);
    html = std::move(out);
  }
  return html;
}

}  // namespace ostrel::parser

/*
 * Turns a parsed MIME message into the reader's view of it, then turns that view into JSON. The
 * raw-bytes build_parsed_message runs parse_mime and hands the message to the MimeMessage
 * overload. That overload picks the first part of the HTML list and of the text list, converting
 * between HTML and plain text when the chosen part is of the other kind. It then inlines cid
 * images, lists the attachments and gathers the display headers in a fixed order. to_json passes
 * every text through sanitize_utf8 and writes absent values as null. Attachment indexes are
 * positions in msg.attachments, the same indexes attachment_contents takes.
 */
#include "parser/parsed_message.hpp"

#include "json/utf8.hpp"
#include "parser/text_conversions.hpp"

namespace ostrel::parser {

AppError no_message_error() {
  return AppError::parse("the MIME parser returned no message");
}

std::string attachment_content_type(const MimePart& part) {
  // With no Content-Type the part counts as octet-stream; a type with no subtype gives the bare
  // type, e.g. "text".
  if (!part.content_type) return "application/octet-stream";
  if (!part.content_type->subtype) return part.content_type->type;
  return part.content_type->type + "/" + *part.content_type->subtype;
}

std::optional<std::string> attachment_filename(const MimePart& part) {
  // The disposition's filename wins over the type's name when both are present.
  if (part.disposition) {
    if (const std::string* f = part.disposition->param("filename")) return *f;
  }
  if (part.content_type) {
    if (const std::string* n = part.content_type->param("name")) return *n;
  }
  return std::nullopt;
}

// `index` counts entries of msg.attachments, not of msg.parts. Both lookups are range-checked, so
// a stale index or a dangling part position gives nullptr. The pointer aims into msg and lives
// only as long as msg.parts is unchanged.
const std::string* attachment_contents(const MimeMessage& msg, std::size_t index) {
  if (index >= msg.attachments.size()) return nullptr;
  std::size_t pos = msg.attachments[index];
  if (pos >= msg.parts.size()) return nullptr;
  return &msg.parts[pos].contents;
}

namespace {

const MimePart* first_of(const MimeMessage& msg, const std::vector<std::size_t>& list) {
  // Only the first entry is looked at; if it is out of range the result is none, even when later
  // entries are valid.
  if (list.empty() || list.front() >= msg.parts.size()) return nullptr;
  return &msg.parts[list.front()];
}

std::optional<std::string> html_body(const MimeMessage& msg) {
  const MimePart* p = first_of(msg, msg.html_body);
  if (!p) return std::nullopt;
  if (p->kind == PartKind::Html) return p->contents;
  // Plain and other text are wrapped as HTML so a text-only message still has an HTML body; parts
  // of other kinds give none.
  if (p->kind == PartKind::PlainText || p->kind == PartKind::OtherText) {
    return plain_text_to_html(p->contents);
  }
  return std::nullopt;
}

std::optional<std::string> text_body(const MimeMessage& msg) {
  const MimePart* p = first_of(msg, msg.text_body);
  if (!p) return std::nullopt;
  // The reverse of html_body: an HTML part is flattened to text.
  if (p->kind == PartKind::Html) return html_to_plain_text(p->contents);
  if (p->kind == PartKind::PlainText || p->kind == PartKind::OtherText) return p->contents;
  return std::nullopt;
}

std::vector<AttachmentInfo> attachment_list(const MimeMessage& msg) {
  std::vector<AttachmentInfo> out;
  for (std::size_t i = 0; i < msg.attachments.size(); ++i) {
    std::size_t pos = msg.attachments[i];
    // The loop stops at the first dangling position, so entries after it are left out. `i` stays
    // equal to the position in msg.attachments, matching what attachment_contents expects.
    if (pos >= msg.parts.size()) break;
    const MimePart& p = msg.parts[pos];
    out.push_back({static_cast<std::uint32_t>(i), attachment_filename(p),
                   attachment_content_type(p), p.contents.size()});
  }
  return out;
}

std::optional<std::string> root_text(const MimeMessage& msg, std::string_view name) {
  // Only the root part's headers are read, here and in root_addresses.
  auto raw = msg.header(msg.root(), name);
  if (!raw) return std::nullopt;
  return header_value_text(name, *raw);
}

std::optional<AddressList> root_addresses(const MimeMessage& msg, std::string_view name) {
  auto raw = msg.header(msg.root(), name);
  if (!raw) return std::nullopt;
  return decode_address_list(*raw);
}

std::vector<std::pair<std::string, std::string>> display_headers(const MimeMessage& msg) {
  std::vector<std::pair<std::string, std::string>> pairs;
  push_header_pair(pairs, "Subject", root_text(msg, "Subject"));
  // The headers go in this order: Subject, From, To, Cc, Reply-To, Date, Message-ID, In-Reply-To,
  // References.
  for (std::string_view name : {"From", "To", "Cc", "Reply-To"}) {
    push_header_pair(pairs, name, format_address_list(root_addresses(msg, name)));
  }
  if (auto raw = msg.header(msg.root(), "Date")) {
    // Date is pushed only when decode_date accepts the raw value.
    if (auto d = decode_date(*raw)) push_header_pair(pairs, "Date", format_header_date(*d));
  }
  for (std::string_view name : {"Message-ID", "In-Reply-To", "References"}) {
    push_header_pair(pairs, name, root_text(msg, name));
  }
  return pairs;
}

nlohmann::ordered_json opt_text(const std::optional<std::string>& s) {
  // An absent string becomes JSON null rather than "", so readers can tell missing from empty.
  if (!s) return nullptr;
  return sanitize_utf8(*s);
}

}  // namespace

ParsedMessage build_parsed_message(const MimeMessage& msg, std::uint32_t uid) {
  ParsedMessage m;
  m.uid = uid;
  m.html = html_body(msg);
  // Inlining runs only when an HTML body exists, including one converted from plain text.
  if (m.html) m.html = inline_cid_images(std::move(*m.html), msg);
  m.text = text_body(msg);
  m.attachments = attachment_list(msg);
  m.unsubscribe = build_unsubscribe_info(msg);
  m.headers = display_headers(msg);
  return m;
}

Result<ParsedMessage> build_parsed_message(std::string raw, std::uint32_t uid) {
  auto msg = parse_mime(std::move(raw));
  // A failed parse becomes an error Result instead of an empty view.
  if (!msg) return no_message_error();
  return build_parsed_message(*msg, uid);
}

nlohmann::ordered_json to_json(const AttachmentInfo& a) {
  nlohmann::ordered_json j;
  j["index"] = a.index;
  j["filename"] = opt_text(a.filename);
  j["contentType"] = sanitize_utf8(a.content_type);
  j["size"] = a.size;
  return j;
}

nlohmann::ordered_json to_json(const ParsedMessage& m) {
  nlohmann::ordered_json j;
  j["uid"] = m.uid;
  j["html"] = opt_text(m.html);
  j["text"] = opt_text(m.text);
  auto headers = nlohmann::ordered_json::array();
  for (const auto& [name, value] : m.headers) {
    // Each header becomes a two-element array [name, value], which keeps both order and repeated
    // names.
    headers.push_back({sanitize_utf8(name), sanitize_utf8(value)});
  }
  j["headers"] = std::move(headers);
  auto atts = nlohmann::ordered_json::array();
  for (const auto& a : m.attachments) atts.push_back(to_json(a));
  j["attachments"] = std::move(atts);
  if (m.unsubscribe) {
    nlohmann::ordered_json u;
    u["mailto"] = opt_text(m.unsubscribe->mailto);
    u["http"] = opt_text(m.unsubscribe->http);
    u["oneClick"] = m.unsubscribe->one_click;
    j["unsubscribe"] = std::move(u);
  } else {
    j["unsubscribe"] = nullptr;
  }
  return j;
}

}  // namespace ostrel::parser

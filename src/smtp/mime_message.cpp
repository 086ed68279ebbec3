/*
 * Builds an outgoing message's MIME tree, headers and SMTP envelope, and formats them as CRLF wire
 * bytes. build_message turns the text and html bodies into one part or a multipart/alternative,
 * then wraps that in multipart/related for inline attachments and in multipart/mixed for file
 * attachments. Every boundary and the Date come from the BuildEnv, so tests can fix them.
 * formatted writes the message headers and then walks the part tree recursively.
 */
#include "smtp/mime_message.hpp"

#include <strings.h>

#include <ctime>
#include <random>

#include "lib/file_bytes.hpp"
#include "smtp/header_writer.hpp"
#include "smtp/mailbox.hpp"
#include "smtp/media_type.hpp"
#include "smtp/transfer_encoding.hpp"

namespace ostrel::smtp {

namespace {

// Draws 40 characters uniformly from the 62 letters and digits. Each thread seeds its own
// generator once from std::random_device, so concurrent builds share no generator state.
std::string random_boundary() {
  static constexpr char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 gen{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 61);
  std::string out(40, ' ');
  for (char& c : out) c = chars[pick(gen)];
  return out;
}

// Turns each bare LF into CRLF and leaves existing CRLF alone, so "a\nb\r\nc" becomes
// "a\r\nb\r\nc"; a lone CR is kept as it is. The reserve allows one extra byte per 32 input bytes.
std::string crlf_line_ends(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 32);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out.push_back('\r');
    out.push_back(s[i]);
  }
  return out;
}

std::string encode(std::string_view bytes, TransferEncoding e) {
  switch (e) {
    case TransferEncoding::SevenBit:
      return std::string(bytes);
    case TransferEncoding::QuotedPrintable:
      return quoted_printable(bytes);
    case TransferEncoding::Base64:
      return base64_lines(bytes);
  }
  return std::string(bytes);
}

MimePart single(std::vector<HeaderField> headers, TransferEncoding e, std::string_view bytes) {
  MimePart p;
  p.headers = std::move(headers);
  // Content-Transfer-Encoding goes after the caller's headers, and the body holds the already
  // encoded bytes, which write_part emits verbatim.
  p.headers.push_back({"Content-Transfer-Encoding", std::string(encoding_name(e))});
  p.body = encode(bytes, e);
  return p;
}

MimePart multipart(std::string_view kind, std::string boundary, std::vector<MimePart> parts) {
  MimePart p;
  p.multipart = true;
  p.headers.push_back(
      {"Content-Type", write_plain_text("Content-Type", "multipart/" + std::string(kind) +
                                                            "; boundary=\"" + boundary + "\"")});
  // The header text is built from the boundary before the boundary is moved into the part; doing
  // these in the other order would put a moved-from string in the header.
  p.boundary = std::move(boundary);
  p.parts = std::move(parts);
  return p;
}

void write_headers(std::string& out, const std::vector<HeaderField>& headers) {
  for (const auto& h : headers) {
    out += h.name;
    out += ": ";
    out += h.value;
    out += "\r\n";
  }
}

// A single part is its headers, a blank line, its body and a CRLF. A multipart puts a "--boundary"
// line before each child and closes with "--boundary--", with no preamble or text of its own.
void write_part(std::string& out, const MimePart& p) {
  write_headers(out, p.headers);
  out += "\r\n";
  if (!p.multipart) {
    out += p.body;
    out += "\r\n";
    return;
  }
  for (const auto& child : p.parts) {
    out += "--" + p.boundary + "\r\n";
    write_part(out, child);
  }
  out += "--" + p.boundary + "--\r\n";
}

// This is only an estimate for reserve. The 4 covers ": " and CRLF per header, the 8 covers the
// "--" and CRLF of each delimiter with slack, and the 64 is slack for blank lines and the closing
// delimiter. Too small a count costs only a reallocation.
std::size_t formatted_size(const MimePart& p) {
  std::size_t n = p.body.size() + 64;
  for (const auto& h : p.headers) n += h.name.size() + h.value.size() + 4;
  for (const auto& c : p.parts) n += formatted_size(c) + p.boundary.size() + 8;
  return n;
}

// Parses the addresses in order and stops at the first failure, whose text gets a prefix such as
// "parse cc: ". An empty list gives an empty vector.
Result<std::vector<Mailbox>> parse_list(const std::vector<std::string>& items,
                                        std::string_view what) {
  std::vector<Mailbox> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    auto m = parse_mailbox(item);
    if (!m) return AppError::smtp("parse " + std::string(what) + ": " + m.error());
    out.push_back(std::move(m).value());
  }
  return out;
}

// The given body becomes the first child, and the attachments follow in group order. One with a
// content_id becomes an inline part, and any other becomes a file part. The first unreadable
// attachment or bad media type returns its error, and the boundary is drawn only after all of them
// succeed.
Result<MimePart> attachment_group(const std::vector<const OutgoingAttachment*>& group,
                                  MimePart body, std::string_view kind, const BuildEnv& env) {
  std::vector<MimePart> parts;
  parts.push_back(std::move(body));
  for (const OutgoingAttachment* a : group) {
    auto bytes = attachment_bytes(*a);
    if (!bytes) return std::move(bytes).error();
    auto type = attachment_content_type(*a);
    if (!type) return std::move(type).error();
    parts.push_back(a->content_id ? attachment_part(InlinePart{*a->content_id}, *bytes, *type)
                                  : attachment_part(FilePart{a->filename}, *bytes, *type));
  }
  return multipart(kind, env.boundary(), std::move(parts));
}

}  // namespace

// Names are compared with strcasecmp, so "subject" replaces "Subject". Only the first match
// changes, and it keeps its position. A new name goes at the end, so the order of calls decides
// the order of headers.
void set_header(std::vector<HeaderField>& headers, std::string name, std::string value) {
  for (auto& h : headers) {
    if (strcasecmp(h.name.c_str(), name.c_str()) == 0) {
      h.value = std::move(value);
      return;
    }
  }
  headers.push_back({std::move(name), std::move(value)});
}

std::string MimeMessage::formatted() const {
  std::string out;
  std::size_t n = formatted_size(body);
  for (const auto& h : headers) n += h.name.size() + h.value.size() + 4;
  out.reserve(n);
  write_headers(out, headers);
  // The top-level part's headers continue the message's header block.
  write_part(out, body);
  return out;
}

BuildEnv default_build_env() {
  return {[] { return std::chrono::system_clock::now(); }, random_boundary};
}

std::string format_date(std::chrono::system_clock::time_point t) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // to_time_t drops sub-second precision, and gmtime_r fills UTC fields. tm_wday (0 to 6) and
  // tm_mon (0 to 11) index the name tables, and tm_year counts from 1900.
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday],
                tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

MimePart body_part(std::string_view content_type, std::string_view text) {
  // The choice looks at the text as given; the encoder sees CRLF line ends.
  TransferEncoding e = choose_encoding(text, false);
  return single({{"Content-Type", std::string(content_type) + "; charset=utf-8"}}, e,
                crlf_line_ends(text));
}

Result<std::string> attachment_bytes(const OutgoingAttachment& a) {
  // A decoding error names the attachment's filename; without data_base64 the file at path is read
  // whole.
  if (a.data_base64) {
    auto bytes = base64_decode_strict(*a.data_base64);
    if (!bytes) return AppError::smtp("decode attachment " + a.filename + ": " + bytes.error());
    return std::move(bytes).value();
  }
  return read_file_bytes(a.path);
}

Result<std::string> attachment_content_type(const OutgoingAttachment& a) {
  if (!a.content_type) return std::string("application/octet-stream");
  auto t = parse_media_type(*a.content_type);
  if (!t) return AppError::smtp("parse content-type " + *a.content_type + ": " + t.error());
  return std::move(t).value();
}

MimePart attachment_part(const InlinePart& d, std::string_view bytes, std::string_view media_type) {
  // The Content-ID value is wrapped in angle brackets, so "logo" becomes "<logo>", and the part
  // carries no filename.
  return single({{"Content-ID", write_plain_text("Content-ID", "<" + d.content_id + ">")},
                 {"Content-Disposition", "inline"},
                 {"Content-Type", write_plain_text("Content-Type", media_type)}},
                choose_encoding(bytes, true), bytes);
}

MimePart attachment_part(const FilePart& d, std::string_view bytes, std::string_view media_type) {
  return single({{"Content-Disposition", write_attachment_disposition(d.filename)},
                 {"Content-Type", write_plain_text("Content-Type", media_type)}},
                choose_encoding(bytes, true), bytes);
}

// The headers come out in the order From, Subject, To, Cc, Reply-To, MIME-Version, Date, because
// each set_header call here adds a new name at the end. Bcc addresses are parsed and used for the
// envelope but never written as a header.
Result<MimeMessage> build_message(const OutgoingMessage& m, const BuildEnv& env) {
  MimeMessage msg;
  auto from = parse_mailbox(m.from);
  if (!from) return AppError::smtp("parse from: " + from.error());
  set_header(msg.headers, "From", write_mailbox_list("From", {*from}));
  set_header(msg.headers, "Subject", write_plain_text("Subject", m.subject));

  auto to = parse_list(m.to, "to");
  if (!to) return std::move(to).error();
  auto cc = parse_list(m.cc, "cc");
  if (!cc) return std::move(cc).error();
  auto bcc = parse_list(m.bcc, "bcc");
  if (!bcc) return std::move(bcc).error();
  if (!to->empty()) set_header(msg.headers, "To", write_mailbox_list("To", *to));
  if (!cc->empty()) set_header(msg.headers, "Cc", write_mailbox_list("Cc", *cc));

  if (m.reply_to) {
    auto r = parse_mailbox(*m.reply_to);
    if (!r) return AppError::smtp("parse reply-to: " + r.error());
    set_header(msg.headers, "Reply-To", write_mailbox_list("Reply-To", {*r}));
  }

  if (!m.html && !m.text) return AppError::smtp("message must have html or text body");
  MimePart body;
  if (m.html && m.text) {
    std::vector<MimePart> alt;
    alt.push_back(body_part("text/plain", *m.text));
    alt.push_back(body_part("text/html", *m.html));
    body = multipart("alternative", env.boundary(), std::move(alt));
  } else {
    body = m.text ? body_part("text/plain", *m.text) : body_part("text/html", *m.html);
  }

  // With both kinds of attachment the tree is mixed[related[body, inline parts…], file parts…],
  // and boundaries are drawn for alternative, related and mixed in that order.
  std::vector<const OutgoingAttachment*> inline_parts, file_parts;
  for (const auto& a : m.attachments) (a.content_id ? inline_parts : file_parts).push_back(&a);
  if (!inline_parts.empty()) {
    auto related = attachment_group(inline_parts, std::move(body), "related", env);
    if (!related) return std::move(related).error();
    body = std::move(related).value();
  }
  if (!file_parts.empty()) {
    auto mixed = attachment_group(file_parts, std::move(body), "mixed", env);
    if (!mixed) return std::move(mixed).error();
    body = std::move(mixed).value();
  }

  set_header(msg.headers, "MIME-Version", "1.0");
  set_header(msg.headers, "Date", format_date(env.now()));
  msg.envelope.reverse_path = from->address;
  // A message with only Bcc recipients still gets a valid envelope. The empty check runs after the
  // body and attachments are built, so their errors are reported first.
  for (const auto* list : {&*to, &*cc, &*bcc}) {
    for (const auto& mb : *list) msg.envelope.forward_paths.push_back(mb.address);
  }
  if (msg.envelope.forward_paths.empty()) {
    return AppError::smtp("build message: missing destination address, invalid envelope");
  }
  msg.body = std::move(body);
  return msg;
}

}  // namespace ostrel::smtp

#pragma once
// The MIME structure of one message: every part in document order (the message itself first,
// containers included, attached messages kept whole), each with its header fields, its kind and
// its decoded contents, and the three lists the reader's view is built from.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/content_type.hpp"
#include "parser/header_block.hpp"

namespace ostrel::parser {

enum class PartKind { PlainText, Html, OtherText, Media, Message, Multipart, Other };

struct MimePart {
  std::vector<HeaderField> headers;         // ranges into MimeMessage::raw
  std::optional<ContentType> content_type;  // none when missing or unreadable
  std::optional<ContentType> disposition;
  PartKind kind = PartKind::PlainText;
  // Text kinds: UTF-8 after transfer and charset decoding; media and other: the decoded bytes;
  // an attached message: its raw bytes; a container: nothing.
  std::string contents;
};

struct MimeMessage {
  std::string raw;
  std::vector<MimePart> parts;
  std::vector<std::size_t> html_body;
  std::vector<std::size_t> text_body;
  std::vector<std::size_t> attachments;

  const MimePart& root() const { return parts.front(); }
  // The last field of that name in the part's headers; none when absent.
  std::optional<std::string_view> header(const MimePart& part, std::string_view name) const;
};

// Leniency and limits of the walk.
struct MimeLimits {
  // Containers nested deeper than this are kept as one opaque part.
  int max_depth = 48;
};

bool is_text_kind(PartKind k);

// None when the bytes hold no header field at all (no message).
std::optional<MimeMessage> parse_mime(std::string raw, const MimeLimits& limits = {});

}  // namespace ostrel::parser

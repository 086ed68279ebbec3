#pragma once
// The reader's view of one message: HTML and text bodies, display headers, attachments and the
// unsubscribe targets, built from the MIME structure alone (no network, no state).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"
#include "parser/header_decode.hpp"
#include "parser/mime_message.hpp"

namespace ostrel::parser {

struct AttachmentInfo {
  std::uint32_t index;
  std::optional<std::string> filename;
  std::string content_type;
  std::uint64_t size;
};

struct UnsubscribeInfo {
  std::optional<std::string> mailto;
  std::optional<std::string> http;
  bool one_click = false;
};

struct ParsedMessage {
  std::uint32_t uid;
  std::optional<std::string> html;
  std::optional<std::string> text;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<AttachmentInfo> attachments;
  std::optional<UnsubscribeInfo> unsubscribe;
};

// The error when the bytes are no message.
AppError no_message_error();

// Parses and builds; fails with no_message_error() when the bytes are no message.
Result<ParsedMessage> build_parsed_message(std::string raw, std::uint32_t uid);
ParsedMessage build_parsed_message(const MimeMessage& msg, std::uint32_t uid);

// The keys in their fixed order; every text is valid UTF-8.
nlohmann::ordered_json to_json(const ParsedMessage& m);
nlohmann::ordered_json to_json(const AttachmentInfo& a);

// Parts of the builder, exposed for their own tests.
std::string inline_cid_images(std::string html, const MimeMessage& msg);
std::optional<std::string> raw_header_text(const MimeMessage& msg, std::string_view name);
std::optional<UnsubscribeInfo> build_unsubscribe_info(const MimeMessage& msg);
void classify_unsubscribe_entry(std::string_view entry, std::optional<std::string>& mailto,
                                std::optional<std::string>& http);
std::optional<std::string> format_address_list(const std::optional<AddressList>& list);
std::string format_header_date(const HeaderDate& d);
void push_header_pair(std::vector<std::pair<std::string, std::string>>& pairs,
                      std::string_view name, const std::optional<std::string>& value);

// The attachment's contentType: "type/subtype", the type alone, or "application/octet-stream".
std::string attachment_content_type(const MimePart& part);
// Its filename: the disposition's "filename", else the type's "name", else none.
std::optional<std::string> attachment_filename(const MimePart& part);
// The decoded contents of attachment `index`; none when out of range.
const std::string* attachment_contents(const MimeMessage& msg, std::size_t index);

}  // namespace ostrel::parser

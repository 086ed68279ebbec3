/*
 * Two entry points for a fetched message's raw bytes: message_body_json builds and serialises the
 * reader's view, and attachment_bytes re-parses the MIME structure to return one attachment's
 * contents.
 */
#include "parser/message_view.hpp"

#include "parser/parsed_message.hpp"

namespace ostrel::parser {

Result<nlohmann::ordered_json> message_body_json(std::string raw, std::uint32_t uid) {
  auto view = build_parsed_message(std::move(raw), uid);
  if (!view) return std::move(view).error();
  return to_json(*view);
}

Result<std::string> attachment_bytes(std::string raw, std::uint32_t index) {
  auto msg = parse_mime(std::move(raw));
  if (!msg) return no_message_error();
  const std::string* contents = attachment_contents(*msg, index);
  if (!contents) {
    return AppError::parse("attachment index " + std::to_string(index) + " out of range");
  }
  return *contents;
}

}  // namespace ostrel::parser

#pragma once
// The Internet message built from an OutgoingMessage: ordered headers, a body tree, an
// envelope, and the formatted bytes that are both transmitted and stored as the Sent copy.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/result.hpp"
#include "smtp/outgoing.hpp"

namespace ostrel::smtp {

struct HeaderField {
  std::string name;
  std::string value;  // written: encoded and folded
};

// Names compare without regard to case; setting a present header replaces it in place.
void set_header(std::vector<HeaderField>& headers, std::string name, std::string value);

struct MimePart {
  std::vector<HeaderField> headers;
  std::string body;  // a single part's transfer-encoded bytes
  bool multipart = false;
  std::string boundary;
  std::vector<MimePart> parts;
};

struct Envelope {
  std::string reverse_path;
  std::vector<std::string> forward_paths;  // To, then Cc, then Bcc, duplicates kept
};

struct MimeMessage {
  std::vector<HeaderField> headers;
  MimePart body;
  Envelope envelope;

  // The whole message with CRLF line ends.
  std::string formatted() const;
};

// What a build reads besides its input: the clock (Date) and the source of boundaries.
struct BuildEnv {
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<std::string()> boundary;  // 40 letters and digits
};
// The system clock and a per-thread pseudo-random generator.
BuildEnv default_build_env();

// Date in the RFC 5322 form, zone +0000: "Tue, 05 Mar 2024 14:07:09 +0000".
std::string format_date(std::chrono::system_clock::time_point t);

struct InlinePart {
  std::string content_id;
};
struct FilePart {
  std::string filename;
};

// A text/plain or text/html body part.
MimePart body_part(std::string_view content_type, std::string_view text);
Result<std::string> attachment_bytes(const OutgoingAttachment& a);
Result<std::string> attachment_content_type(const OutgoingAttachment& a);
MimePart attachment_part(const InlinePart& disposition, std::string_view bytes,
                         std::string_view media_type);
MimePart attachment_part(const FilePart& disposition, std::string_view bytes,
                         std::string_view media_type);

Result<MimeMessage> build_message(const OutgoingMessage& m,
                                  const BuildEnv& env = default_build_env());

}  // namespace ostrel::smtp

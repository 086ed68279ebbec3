#pragma once
// The records of a send as they cross the command channel: the message, its attachments, the
// Sent-folder target, and the answer.

#include <optional>
#include <string>
#include <vector>

#include "imap/config.hpp"
#include "json/json_read.hpp"

namespace ostrel::smtp {

struct OutgoingAttachment {
  std::string filename;
  std::string path;
  std::optional<std::string> content_type;
  std::optional<std::string> data_base64;  // wins over `path` when present, even when empty
  std::optional<std::string> content_id;   // present: an inline part
};

struct OutgoingMessage {
  std::string from;
  std::vector<std::string> to;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::optional<std::string> html;
  std::optional<std::string> text;
  std::optional<std::string> reply_to;
  std::vector<OutgoingAttachment> attachments;
};

struct SaveToSent {
  imap::ImapConfig imap;
  std::string folder;
};

struct SendResult {
  std::optional<std::string> message_id;
  std::optional<bool> imap_appended;  // unset: no Sent copy was asked for
};

jsonr::Read<OutgoingAttachment> read_outgoing_attachment(const jsonr::json& v);
jsonr::Read<OutgoingMessage> read_outgoing_message(const jsonr::json& v);
jsonr::Read<SaveToSent> read_save_to_sent(const jsonr::json& v);

// {"messageId":…} or {"messageId":…,"imapAppended":…}, in that key order.
nlohmann::ordered_json to_json(const SendResult& r);

}  // namespace ostrel::smtp

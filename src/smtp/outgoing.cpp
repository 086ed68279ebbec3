/*
 * Reads the send command's JSON records into OutgoingMessage, OutgoingAttachment and SaveToSent
 * through read_record, with one descriptor per key naming its reader and target field. It also
 * writes the SendResult answer back as ordered JSON. On failure, each reader returns the
 * read_record error instead of a half-filled struct.
 */
#include "smtp/outgoing.hpp"

#include "json/record.hpp"

namespace ostrel::smtp {

jsonr::Read<OutgoingAttachment> read_outgoing_attachment(const jsonr::json& v) {
  using namespace jsonr;
  OutgoingAttachment a;
  auto r = read_record(v, "OutgoingAttachment",
                       {
                           {"filename", true, true, into(a.filename, text)},
                           {"path", false, false, into(a.path, text)},
                           {"contentType", false, false, into_optional(a.content_type, text)},
                           {"dataBase64", false, false, into_optional(a.data_base64, text)},
                           {"contentId", false, false, into_optional(a.content_id, text)},
                       });
  if (!r) return fail(std::move(r).error());
  return a;
}

jsonr::Read<OutgoingMessage> read_outgoing_message(const jsonr::json& v) {
  using namespace jsonr;
  OutgoingMessage m;
  // Each element of attachments goes through read_outgoing_attachment, so one bad attachment fails
  // the whole message.
  auto r = read_record(
      v, "OutgoingMessage",
      {
          {"from", true, true, into(m.from, text)},
          {"to", true, true, into(m.to, text_list)},
          {"cc", false, false, into(m.cc, text_list)},
          {"bcc", false, false, into(m.bcc, text_list)},
          {"subject", true, true, into(m.subject, text)},
          {"html", false, true, into_optional(m.html, text)},
          {"text", false, true, into_optional(m.text, text)},
          {"replyTo", false, false, into_optional(m.reply_to, text)},
          {"attachments", false, false, into(m.attachments, list_of(read_outgoing_attachment))},
      });
  if (!r) return fail(std::move(r).error());
  return m;
}

jsonr::Read<SaveToSent> read_save_to_sent(const jsonr::json& v) {
  using namespace jsonr;
  SaveToSent s;
  auto r = read_record(v, "SaveToSent",
                       {
                           {"imap", true, true, into(s.imap, imap::read_imap_config)},
                           {"folder", true, true, into(s.folder, text)},
                       });
  if (!r) return fail(std::move(r).error());
  return s;
}

nlohmann::ordered_json to_json(const SendResult& r) {
  nlohmann::ordered_json out;
  // messageId is always present and is null when no id is set. imapAppended is left out when
  // unset, so the two kinds of absence look different in the answer.
  out["messageId"] = r.message_id ? nlohmann::ordered_json(*r.message_id) : nullptr;
  if (r.imap_appended) out["imapAppended"] = *r.imap_appended;
  return out;
}

}  // namespace ostrel::smtp

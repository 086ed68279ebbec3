/*
 * Talks to the sending service's JSON API. call sends one authenticated request and turns non-2xx
 * statuses and unreadable bodies into errors, and small parsers check the shape of each answer.
 * resend_send builds the body from the outgoing message and posts it. Only after the service
 * returns an id does it build the MIME message and file it through store_sent_copy. A failed Sent
 * copy is logged and reported as imapAppended false, never as a send failure.
 */
#include "smtp/resend.hpp"

#include "http/reason_phrase.hpp"

#include "lib/file_bytes.hpp"
#include "log/log.hpp"
#include "smtp/mime_message.hpp"
#include "smtp/sent_copy.hpp"
#include "smtp/transfer_encoding.hpp"

namespace ostrel::smtp {

namespace net = boost::asio;
using json = nlohmann::json;

namespace {

constexpr std::string_view kLogTarget = "ostrel_lib::smtp::resend";

// Every malformed or incomplete success answer maps to this one error text.
AppError decoding_error() {
  return AppError::http("error decoding response body");
}

Result<json> attachment_object(const OutgoingAttachment& a) {
  json o = json::object();  // std::map keeps members in byte order of their names
  if (a.data_base64) {
    // Caller-supplied base64 is passed on without being decoded or checked. File contents are read
    // and encoded here, and a read error ends the whole body build.
    o["content"] = *a.data_base64;
  } else {
    auto bytes = read_file_bytes(a.path);
    if (!bytes) return std::move(bytes).error();
    o["content"] = base64_encode(*bytes);
  }
  if (a.content_id) o["content_id"] = *a.content_id;
  if (a.content_type) o["content_type"] = *a.content_type;
  o["filename"] = a.filename;
  return o;
}

// One request; a status outside 200 to 299 is the service's refusal with its body text.
net::awaitable<Result<json>> call(const ResendClient& client, std::string method, std::string path,
                                  const std::string& api_key, const json* body) {
  // The URL is the origin plus the path, and the API key travels only as a Bearer Authorization
  // header.
  http::Request req{
      std::move(method), client.origin + path, {{"Authorization", "Bearer " + api_key}}, {}};
  // Only requests with a body get a Content-Type; the template-list GET sends neither.
  if (body) {
    req.headers.emplace_back("Content-Type", "application/json");
    req.body = body->dump();
  }
  auto resp = co_await http::send(std::move(req), client.limits);
  if (!resp) co_return std::move(resp).error();
  if (resp->status < 200 || resp->status > 299) {
    // When a refusal's body did not arrive whole, the error carries an empty text after the status
    // phrase.
    std::string text = resp->body_complete ? http::body_text(*resp) : "";
    co_return AppError::resend(http::status_text(resp->status) + ": " + text);
  }
  if (!resp->body_complete) co_return decoding_error();
  // Parsing without exceptions yields a discarded value on bad JSON, and that value is checked
  // here instead of catching an exception.
  json parsed = json::parse(resp->body, nullptr, false);
  if (parsed.is_discarded()) co_return decoding_error();
  co_return parsed;
}

Result<std::string> sent_id(const json& answer) {
  if (!answer.is_object()) return decoding_error();
  auto it = answer.find("id");
  if (it == answer.end() || !it->is_string()) return decoding_error();
  return it->get<std::string>();
}

// Each entry needs a string id and a string name. A subject that is absent or null gives nullopt,
// and any other non-string subject fails. One bad entry fails the whole list rather than being
// skipped.
Result<std::vector<ResendTemplateSummary>> templates(const json& answer) {
  if (!answer.is_object()) return decoding_error();
  auto data = answer.find("data");
  if (data == answer.end() || !data->is_array()) return decoding_error();
  std::vector<ResendTemplateSummary> out;
  for (const auto& t : *data) {
    if (!t.is_object()) return decoding_error();
    auto id = t.find("id");
    auto name = t.find("name");
    auto subject = t.find("subject");
    if (id == t.end() || !id->is_string() || name == t.end() || !name->is_string()) {
      return decoding_error();
    }
    ResendTemplateSummary s{id->get<std::string>(), name->get<std::string>(), std::nullopt};
    if (subject != t.end() && !subject->is_null()) {
      if (!subject->is_string()) return decoding_error();
      s.subject = subject->get<std::string>();
    }
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

// Keys are added in the same byte order the object sorts them into anyway. Empty attachments, bcc
// and cc are left out, while to is always sent, even when empty.
Result<json> resend_send_body(const OutgoingMessage& m) {
  json body = json::object();
  if (!m.attachments.empty()) {
    json list = json::array();
    for (const auto& a : m.attachments) {
      auto o = attachment_object(a);
      if (!o) return std::move(o).error();
      list.push_back(std::move(o).value());
    }
    body["attachments"] = std::move(list);
  }
  if (!m.bcc.empty()) body["bcc"] = m.bcc;
  if (!m.cc.empty()) body["cc"] = m.cc;
  body["from"] = m.from;
  if (m.html) body["html"] = *m.html;
  if (m.reply_to) body["reply_to"] = *m.reply_to;
  body["subject"] = m.subject;
  if (m.text) body["text"] = *m.text;
  body["to"] = m.to;
  return body;
}

net::awaitable<Result<SendResult>> resend_send(const ResendClient& client, std::string api_key,
                                               const OutgoingMessage& message,
                                               const std::optional<SaveToSent>& save) {
  auto body = resend_send_body(message);
  if (!body) co_return std::move(body).error();
  auto answer = co_await call(client, "POST", "/emails", api_key, &*body);
  if (!answer) co_return std::move(answer).error();
  auto id = sent_id(*answer);
  if (!id) co_return std::move(id).error();

  SendResult result{std::move(id).value(), std::nullopt};
  // Without a Sent target the result carries only the id, and imap_appended stays unset.
  if (!save) co_return result;
  // The copy is built only now, after the service accepted the message.
  auto built = build_message(message);
  // The service has already accepted the message here. A local build failure, such as an address
  // the local parser rejects, therefore only sets imapAppended to false.
  if (!built) {
    log::warn(kLogTarget, "build_message for Sent copy failed: {}", built.error().text());
    result.imap_appended = false;
    co_return result;
  }
  result.imap_appended = co_await store_sent_copy(*save, built->formatted(), kLogTarget);
  co_return result;
}

net::awaitable<Result<SendResult>> resend_send_template(const ResendClient& client,
                                                        std::string api_key,
                                                        std::string template_id, std::string from,
                                                        std::vector<std::string> to,
                                                        json variables) {
  // The template send has no Sent-copy option, so imap_appended stays unset.
  json body = {{"from", std::move(from)},
               {"template_id", std::move(template_id)},
               {"to", std::move(to)},
               {"variables", std::move(variables)}};
  auto answer = co_await call(client, "POST", "/emails", api_key, &body);
  if (!answer) co_return std::move(answer).error();
  auto id = sent_id(*answer);
  if (!id) co_return std::move(id).error();
  co_return SendResult{std::move(id).value(), std::nullopt};
}

net::awaitable<Result<std::vector<ResendTemplateSummary>>> resend_list_templates(
    const ResendClient& client, std::string api_key) {
  auto answer = co_await call(client, "GET", "/templates", api_key, nullptr);
  if (!answer) co_return std::move(answer).error();
  co_return templates(*answer);
}

nlohmann::ordered_json to_json(const ResendTemplateSummary& t) {
  nlohmann::ordered_json o;
  o["id"] = t.id;
  o["name"] = t.name;
  o["subject"] = t.subject ? nlohmann::ordered_json(*t.subject) : nullptr;
  return o;
}

}  // namespace ostrel::smtp

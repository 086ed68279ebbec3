/*
 * Registers the outgoing-mail commands. SMTP sends and connection tests use a transport built from
 * the call's config, while the resend_* commands use a ResendClient made fresh for each call. Each
 * sending command logs an entry line with sender, recipients and subject. It then logs either an
 * error line, answering with the error text, or an ok line, answering with the SendResult as JSON.
 */
#include "commands/send_commands.hpp"

#include "log/debug_format.hpp"
#include "log/log.hpp"
#include "smtp/resend.hpp"
#include "smtp/transport.hpp"

namespace ostrel::commands {

namespace net = boost::asio;

// Arguments of co_awaited calls are named locals: g++ 12 can free a temporary bound to a
// coroutine's reference parameter twice.

namespace {

constexpr std::string_view kTarget = "ostrel_lib::commands";

CommandOutcome send_answer(const smtp::SendResult& r) {
  return CommandOutcome::success(nlohmann::json(smtp::to_json(r)));
}

net::awaitable<CommandOutcome> smtp_send(CommandCall& call) {
  auto args = call.arg();
  auto config = args.get("config", smtp::read_smtp_config);
  auto message = args.get("message", smtp::read_outgoing_message);
  // saveToSent is optional; the parsed value is passed through to the deliver call as given.
  auto save = args.optional("saveToSent", smtp::read_save_to_sent);
  log::info(kTarget, "smtp_send → host={} port={} from={} to={} subj={}", config.host, config.port,
            message.from, log::quoted_list(message.to), log::quoted(message.subject));
  auto transport = smtp::smtp_transport(config);
  // r starts as an empty SendResult only so that both branches can assign it. When the transport
  // cannot be built its error goes into r, so one failure path logs and answers both cases.
  Result<smtp::SendResult> r = smtp::SendResult{};
  if (transport) {
    r = co_await smtp::smtp_deliver(*transport, message, save);
  } else {
    r = transport.error();
  }
  if (!r) {
    log::error(kTarget, "smtp_send failed: {}", r.error().text());
    co_return CommandOutcome::failure(r.error().text());
  }
  // The message id and the appended flag are optional fields, so they are logged through the
  // optional_ helpers.
  log::info(kTarget, "smtp_send ok: id={} appended={}", log::optional_quoted(r->message_id),
            log::optional_flag(r->imap_appended));
  co_return send_answer(*r);
}

net::awaitable<CommandOutcome> smtp_test_connection(CommandCall& call) {
  auto config = call.arg().get("config", smtp::read_smtp_config);
  auto transport = smtp::smtp_transport(config);
  if (!transport) co_return CommandOutcome::failure(transport.error().text());
  // A connection test answers only success or failure, with no payload.
  co_return to_outcome(co_await smtp::smtp_test(*transport));
}

net::awaitable<CommandOutcome> resend_send(CommandCall& call) {
  auto args = call.arg();
  auto api_key = args.text("apiKey");
  auto message = args.get("message", smtp::read_outgoing_message);
  auto save = args.optional("saveToSent", smtp::read_save_to_sent);
  // Only the count of attachments is logged, not their names or content.
  log::info(kTarget, "resend_send → from={} to={} subj={} attachments={}", message.from,
            log::quoted_list(message.to), log::quoted(message.subject), message.attachments.size());
  smtp::ResendClient client;
  // The api key is moved in because nothing here uses it afterwards.
  auto r = co_await smtp::resend_send(client, std::move(api_key), message, save);
  if (!r) {
    log::error(kTarget, "resend_send failed: {}", r.error().text());
    co_return CommandOutcome::failure(r.error().text());
  }
  log::info(kTarget, "resend_send ok: id={} appended={}", log::optional_quoted(r->message_id),
            log::optional_flag(r->imap_appended));
  co_return send_answer(*r);
}

net::awaitable<CommandOutcome> resend_send_template(CommandCall& call) {
  auto args = call.arg();
  auto api_key = args.text("apiKey");
  auto template_id = args.text("templateId");
  auto from = args.text("from");
  auto to = args.text_list("to");
  // variables is taken as arbitrary JSON and forwarded untouched.
  auto variables = args.any("variables");
  log::info(kTarget, "resend_send_template → template={} from={} to={}", template_id, from,
            log::quoted_list(to));
  smtp::ResendClient client;
  auto r =
      co_await smtp::resend_send_template(client, std::move(api_key), std::move(template_id),
                                          std::move(from), std::move(to), std::move(variables));
  if (!r) {
    log::error(kTarget, "resend_send_template failed: {}", r.error().text());
    co_return CommandOutcome::failure(r.error().text());
  }
  log::info(kTarget, "resend_send_template ok: id={}", log::optional_quoted(r->message_id));
  co_return send_answer(*r);
}

net::awaitable<CommandOutcome> resend_list_templates(CommandCall& call) {
  auto api_key = call.arg().text("apiKey");
  smtp::ResendClient client;
  auto r = co_await smtp::resend_list_templates(client, std::move(api_key));
  if (!r) co_return CommandOutcome::failure(r.error().text());
  // Each template's to_json form is pushed into an array; an empty list answers as [].
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& t : *r) list.push_back(smtp::to_json(t));
  co_return CommandOutcome::success(nlohmann::json(list));
}

}  // namespace

void add_send_commands(CommandTable& table) {
  table.push_back(as_task("smtp_send", smtp_send));
  table.push_back(as_task("smtp_test_connection", smtp_test_connection));
  table.push_back(as_task("resend_send", resend_send));
  table.push_back(as_task("resend_send_template", resend_send_template));
  table.push_back(as_task("resend_list_templates", resend_list_templates));
}

}  // namespace ostrel::commands

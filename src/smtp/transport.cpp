/*
 * Turns SMTP settings into a Transport and uses it to deliver one built message or to test a
 * connection. smtp_transport only validates. smtp_deliver builds the message, opens a session,
 * sends, quits and, when asked, files the same bytes in Sent. smtp_test opens a session and
 * exchanges NOOP and QUIT.
 */
#include "smtp/transport.hpp"

#include "net/tls_client.hpp"
#include "smtp/sent_copy.hpp"

namespace ostrel::smtp {

namespace asio = boost::asio;

namespace {

constexpr std::string_view kLogTarget = "ostrel_lib::smtp::transport";

// The TLS parameters: a client context and a host the certificate check can take.
Result<Unit, std::string> tls_parameters(const std::string& host) {
  // The context is made only to show one can be; it is not kept. The host must be non-empty and
  // free of blanks, line breaks, slashes, backslashes and "@".
  auto ctx = net::make_client_context();
  if (!ctx) return fail("tls error: " + ctx.error());
  bool usable = !host.empty() && host.find_first_of(" \t\r\n/\\@") == std::string::npos;
  if (!usable) return fail(std::string("tls error: invalid DNS name"));
  return Unit{};
}

// The server's text from the first line of the final DATA reply, absent when that line is empty.
std::optional<std::string> first_text_line(const Reply& r) {
  if (r.lines.empty() || r.lines[0].empty()) return std::nullopt;
  return r.lines[0];
}

}  // namespace

Result<Transport> smtp_transport(const SmtpConfig& config) {
  if (config.security != net::Security::None) {
    auto tls = tls_parameters(config.host);
    if (!tls) {
      std::string prefix = config.security == net::Security::Ssl ? "relay: " : "starttls relay: ";
      return AppError::smtp(prefix + tls.error());
    }
  }
  return Transport{config, {}};
}

asio::awaitable<Result<SendResult>> smtp_deliver(const Transport& transport,
                                                 const OutgoingMessage& message,
                                                 const std::optional<SaveToSent>& save,
                                                 const BuildEnv& env) {
  // Built before connecting, so a message that cannot be built never opens a session.
  auto built = build_message(message, env);
  if (!built) co_return std::move(built).error();
  // These bytes are both transmitted and filed: the message does not change after the build.
  std::string bytes = built->formatted();

  auto session = co_await SmtpSession::open(transport.config, transport.limits);
  if (!session) co_return AppError::smtp("send: " + session.error().text());
  MailTransaction mail{built->envelope.reverse_path, built->envelope.forward_paths, bytes};
  auto reply = co_await session->send(mail);
  if (!reply) co_return AppError::smtp("send: " + reply.error().text());
  // The message is delivered; a failed QUIT changes nothing.
  (void)co_await session->quit();

  SendResult result{first_text_line(*reply), std::nullopt};
  if (save) result.imap_appended = co_await store_sent_copy(*save, std::move(bytes), kLogTarget);
  co_return result;
}

asio::awaitable<Status> smtp_test(const Transport& transport) {
  auto session = co_await SmtpSession::open(transport.config, transport.limits);
  if (!session) co_return AppError::smtp("test: " + session.error().text());
  bool ok = co_await session->noop();
  // QUIT is checked before the NOOP result, so a failed QUIT is reported even when NOOP was
  // rejected.
  auto quit = co_await session->quit();
  if (!quit) co_return AppError::smtp("test: " + quit.error().text());
  if (!ok) co_return AppError::smtp("server rejected test connection");
  co_return ok_status();
}

}  // namespace ostrel::smtp

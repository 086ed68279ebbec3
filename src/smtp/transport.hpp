#pragma once
// Delivery over SMTP as the send commands use it: the transport built from the settings, the
// send with its Sent copy, and the connection test.

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "smtp/mime_message.hpp"
#include "smtp/outgoing.hpp"
#include "smtp/smtp_config.hpp"
#include "smtp/smtp_session.hpp"

namespace ostrel::smtp {

// The settings checked and fixed for one session; nothing connects.
struct Transport {
  SmtpConfig config;
  SessionLimits limits;
};

// Fails with "relay: …" ("ssl") or "starttls relay: …" ("starttls") when the TLS parameters
// for the host cannot be prepared.
Result<Transport> smtp_transport(const SmtpConfig& config);

// Builds the message, delivers it ("send: …" on failure) and files the same bytes in the Sent
// folder when asked.
boost::asio::awaitable<Result<SendResult>> smtp_deliver(const Transport& transport,
                                                        const OutgoingMessage& message,
                                                        const std::optional<SaveToSent>& save,
                                                        const BuildEnv& env = default_build_env());

// Opens a session, NOOP, QUIT. Fails with "test: …", or "server rejected test connection".
boost::asio::awaitable<Status> smtp_test(const Transport& transport);

}  // namespace ostrel::smtp

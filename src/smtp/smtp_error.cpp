/*
 * Builds SmtpError values from reply codes and network failures, and renders their text.
 */
#include "smtp/smtp_error.hpp"

namespace ostrel::smtp {

std::string SmtpError::text() const {
  std::string out;
  switch (kind) {
    case SmtpErrorKind::Transient:
      // Only the two reply-code kinds show a number. The cause is appended after ": " below
      // whenever it is not empty.
      out = "transient error (" + std::to_string(code) + ")";
      break;
    case SmtpErrorKind::Permanent:
      out = "permanent error (" + std::to_string(code) + ")";
      break;
    case SmtpErrorKind::Response:
      out = "response error";
      break;
    case SmtpErrorKind::Client:
      out = "internal client error";
      break;
    case SmtpErrorKind::Connection:
      out = "Connection error";
      break;
    case SmtpErrorKind::Network:
      out = "network error";
      break;
    case SmtpErrorKind::Tls:
      out = "tls error";
      break;
  }
  if (!cause.empty()) out += ": " + cause;
  return out;
}

SmtpError negative_reply(int code, std::string text) {
  if (code >= 400 && code < 500) return {SmtpErrorKind::Transient, code, std::move(text)};
  if (code >= 500 && code < 600) return {SmtpErrorKind::Permanent, code, std::move(text)};
  // Codes outside 400 to 599 drop the server's text and keep code 0, so a 354 reads "response
  // error: unexpected reply code 354".
  return {SmtpErrorKind::Response, 0, "unexpected reply code " + std::to_string(code)};
}

SmtpError response_error(std::string cause) {
  return {SmtpErrorKind::Response, 0, std::move(cause)};
}

SmtpError client_error(std::string cause) {
  return {SmtpErrorKind::Client, 0, std::move(cause)};
}

SmtpError connect_error(const net::NetError& e) {
  switch (e.kind) {
    case net::NetErrorKind::Resolve:
      // A resolve failure gets fixed wording instead of the network layer's message.
      return {SmtpErrorKind::Connection, 0, "could not resolve to any supported address"};
    case net::NetErrorKind::Connect:
    case net::NetErrorKind::Timeout:
      return {SmtpErrorKind::Connection, 0, e.message};
    // Other kinds, such as a TLS failure while connecting, are classified the same way as on an
    // open connection.
    default:
      return stream_error(e);
  }
}

SmtpError stream_error(const net::NetError& e) {
  if (e.kind == net::NetErrorKind::Tls) return {SmtpErrorKind::Tls, 0, e.message};
  return {SmtpErrorKind::Network, 0, e.message};
}

}  // namespace ostrel::smtp

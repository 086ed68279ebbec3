#pragma once
// Failures of an SMTP session. Their texts start with the kind words the front end sorts failed
// sends by ("transient error (421)", "permanent error (535)", "Connection error", …), then ": "
// and the cause when there is one.

#include <optional>
#include <string>

#include "net/stream.hpp"

namespace ostrel::smtp {

enum class SmtpErrorKind { Transient, Permanent, Response, Client, Connection, Network, Tls };

struct SmtpError {
  SmtpErrorKind kind;
  int code = 0;  // the reply code of a negative reply
  std::string cause;

  std::string text() const;
};

SmtpError negative_reply(int code, std::string text);
SmtpError response_error(std::string cause);
SmtpError client_error(std::string cause);
// A failure of the connection layer while connecting, in TLS, or on the open connection.
SmtpError connect_error(const net::NetError& e);
SmtpError stream_error(const net::NetError& e);

}  // namespace ostrel::smtp

#pragma once
// One SMTP client session on the shared TCP/TLS stream: greeting, EHLO, STARTTLS, AUTH PLAIN or
// LOGIN, the mail transaction with dot-stuffing, NOOP and QUIT. Every read and write has a time
// limit; the session is used by one coroutine and dropped when it ends.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "net/stream.hpp"
#include "smtp/smtp_config.hpp"
#include "smtp/smtp_error.hpp"
#include "smtp/smtp_reply.hpp"

namespace ostrel::smtp {

template <class T>
using SmtpResult = Result<T, SmtpError>;

struct SessionLimits {
  net::Limits net{std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(120)};
  // The answer to the end of the data may take a while for a large message.
  net::Duration final_reply = std::chrono::minutes(10);
};

struct MailTransaction {
  std::string reverse_path;
  std::vector<std::string> forward_paths;
  std::string_view data;  // the message with CRLF line ends, not yet dot-stuffed
};

// Connects, reads the greeting, says EHLO, upgrades for "starttls", authenticates.
class SmtpSession {
 public:
  static boost::asio::awaitable<SmtpResult<SmtpSession>> open(const SmtpConfig& config,
                                                              SessionLimits limits = {});

  // MAIL, RCPT for every forward path, DATA; answers the reply to the end of the data.
  boost::asio::awaitable<SmtpResult<Reply>> send(const MailTransaction& t);
  // NOOP: true when the server answered it positively.
  boost::asio::awaitable<bool> noop();
  boost::asio::awaitable<SmtpResult<Reply>> quit();

 private:
  struct Capabilities {
    bool starttls = false, smtputf8 = false, eightbitmime = false;
    std::vector<std::string> auth;
  };

  SmtpSession(net::Stream stream, SessionLimits limits)
      : stream_(std::move(stream)), limits_(limits) {}

  boost::asio::awaitable<SmtpResult<Reply>> read_reply(net::Duration limit);
  boost::asio::awaitable<SmtpResult<Reply>> command(std::string line);
  // The command, and a negative reply turned into its error.
  boost::asio::awaitable<SmtpResult<Reply>> expect_positive(std::string line);
  boost::asio::awaitable<SmtpResult<Unit>> ehlo();
  boost::asio::awaitable<SmtpResult<Unit>> start_tls(const std::string& host);
  boost::asio::awaitable<SmtpResult<Unit>> authenticate(const SmtpConfig& config);

  net::Stream stream_;
  SessionLimits limits_;
  std::string in_;
  Capabilities caps_;
};

// A leading "." of every line doubled, and the end-of-data line appended.
std::string dot_stuffed(std::string_view data);

}  // namespace ostrel::smtp

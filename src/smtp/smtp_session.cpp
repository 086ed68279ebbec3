/*
 * Drives an SMTP client conversation over a net::Stream, one command line and one reply at a time.
 * open connects, directly over TLS for Ssl, reads the 220 greeting and sends EHLO. It upgrades
 * with STARTTLS when configured, which repeats EHLO, then authenticates, and only then hands out
 * the session. Received bytes accumulate in in_ and are parsed by take_reply, so a reply split
 * across reads and several replies in one read are both handled. caps_ is rebuilt by each EHLO and
 * gates STARTTLS, the AUTH mechanism and the SMTPUTF8 and 8BITMIME parameters of send.
 */
#include "smtp/smtp_session.hpp"

#include <algorithm>
#include <array>

#include "smtp/transfer_encoding.hpp"

namespace ostrel::smtp {

namespace asio = boost::asio;

namespace {

// The client name: the loopback address literal, never the machine's host name.
constexpr std::string_view kEhlo = "EHLO [127.0.0.1]";
// Upper bound on 334 challenges answered in one AUTH exchange, so a server that keeps challenging
// cannot hold the loop forever.
constexpr int kChallengeLimit = 10;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Splits on spaces only; runs of spaces yield no empty words, e.g. "  AUTH  PLAIN " gives {"AUTH",
// "PLAIN"}.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A positive code that is still the wrong one for the step, such as 250 where 354 was awaited,
// becomes a response error; 4xx and 5xx replies keep their code and text.
SmtpError unexpected(const Reply& r) {
  if (r.positive()) return response_error("unexpected reply code " + std::to_string(r.code));
  return negative_reply(r.code, r.joined());
}

}  // namespace

// A "." is doubled only at the very start of the data or right after CRLF; a lone LF does not
// start a line here. For "a\r\n.b" the result is "a\r\n..b\r\n.\r\n": the dot is stuffed, and a
// CRLF closes the open line before the final ".".
std::string dot_stuffed(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 64 + 8);
  bool line_start = true;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (line_start && data[i] == '.') out.push_back('.');
    out.push_back(data[i]);
    line_start = data[i] == '\n' && i > 0 && data[i - 1] == '\r';
  }
  // A message that already ends its last line needs only the end-of-data line.
  bool ends_line = data.size() >= 2 && data.substr(data.size() - 2) == "\r\n";
  out += ends_line ? ".\r\n" : "\r\n.\r\n";
  return out;
}

// Parses what is already buffered before reading, so bytes left over from an earlier read are used
// first. Each read of up to 16384 bytes is appended to in_ and the parse retried. A peer close
// before a full reply is a response error; other stream failures keep their cause.
asio::awaitable<SmtpResult<Reply>> SmtpSession::read_reply(net::Duration limit) {
  std::array<char, 16384> buf;
  while (true) {
    auto taken = take_reply(in_);
    if (!taken) co_return response_error(taken.error());
    if (*taken) co_return std::move(**taken);
    auto n = co_await stream_.read_some(buf, limit);
    if (!n) {
      if (n.error().kind == net::NetErrorKind::Closed) {
        co_return response_error("incomplete response");
      }
      co_return stream_error(n.error());
    }
    in_.append(buf.data(), *n);
  }
}

// Reply codes are not judged here; callers decide which codes they accept.
asio::awaitable<SmtpResult<Reply>> SmtpSession::command(std::string line) {
  line += "\r\n";
  auto w = co_await stream_.write_all(line);
  if (!w) co_return stream_error(w.error());
  co_return co_await read_reply(limits_.net.io);
}

asio::awaitable<SmtpResult<Reply>> SmtpSession::expect_positive(std::string line) {
  auto r = co_await command(std::move(line));
  if (!r) co_return std::move(r).error();
  if (!r->positive()) co_return unexpected(*r);
  co_return std::move(r).value();
}

asio::awaitable<SmtpResult<Unit>> SmtpSession::ehlo() {
  auto r = co_await command(std::string(kEhlo));
  if (!r) co_return std::move(r).error();
  if (r->code != 250) co_return unexpected(*r);
  // Cleared first so the EHLO sent after STARTTLS replaces, rather than adds to, what the
  // unprotected EHLO advertised.
  caps_ = {};
  for (std::size_t i = 1; i < r->lines.size(); ++i) {
    auto w = words(r->lines[i]);
    if (w.empty()) continue;
    std::string key = upper(w[0]);
    // Both "AUTH PLAIN LOGIN" and "AUTH=PLAIN LOGIN" end with key "AUTH" and only mechanism words
    // left in w; these are stored uppercased, so "auth login" yields {"LOGIN"}.
    if (key.rfind("AUTH=", 0) == 0) {
      w[0] = key.substr(5);
      key = "AUTH";
    } else if (key == "AUTH") {
      w.erase(w.begin());
    }
    if (key == "STARTTLS") caps_.starttls = true;
    if (key == "SMTPUTF8") caps_.smtputf8 = true;
    if (key == "8BITMIME") caps_.eightbitmime = true;
    if (key == "AUTH") {
      for (const auto& m : w) caps_.auth.push_back(upper(m));
    }
  }
  co_return Unit{};
}

asio::awaitable<SmtpResult<Unit>> SmtpSession::start_tls(const std::string& host) {
  if (!caps_.starttls) co_return client_error("STARTTLS is not supported on this server");
  auto r = co_await command("STARTTLS");
  if (!r) co_return std::move(r).error();
  if (r->code != 220) co_return unexpected(*r);
  // Bytes the server sent before the handshake would be taken as protected: refuse them.
  if (!in_.empty()) co_return response_error("unexpected data after STARTTLS");
  auto tls = co_await stream_.start_tls(host);
  if (!tls) co_return stream_error(tls.error());
  // Capabilities are read again over the protected stream.
  co_return co_await ehlo();
}

asio::awaitable<SmtpResult<Unit>> SmtpSession::authenticate(const SmtpConfig& config) {
  auto offers = [&](std::string_view m) {
    return std::find(caps_.auth.begin(), caps_.auth.end(), m) != caps_.auth.end();
  };
  // PLAIN is preferred when offered, its credentials sent with the first command as base64 of NUL,
  // username, NUL, password; LOGIN is used only without PLAIN.
  bool plain = offers("PLAIN");
  if (!plain && !offers("LOGIN")) {
    co_return client_error("No compatible authentication mechanism was found");
  }
  std::string plain_response = base64_encode(std::string(1, '\0') + config.username +
                                             std::string(1, '\0') + config.password);
  std::string first = plain ? "AUTH PLAIN " + plain_response : "AUTH LOGIN";
  auto r = co_await command(std::move(first));
  int challenges = kChallengeLimit;
  // A 334 asks for more: PLAIN resends the same initial response, LOGIN decodes the prompt and
  // answers with the username or the password. Any other code or a failed command ends the loop.
  while (r && r->code == 334 && challenges > 0) {
    --challenges;
    std::string answer = plain_response;
    if (!plain) {
      auto decoded = base64_decode_strict(r->lines.empty() ? "" : r->lines[0]);
      // A prompt that is not valid base64 becomes empty and lands in the unrecognized branch.
      std::string prompt = decoded ? upper(*decoded) : "";
      if (prompt == "USERNAME:" || prompt == "USERNAME" || prompt == "USER NAME") {
        answer = base64_encode(config.username);
      } else if (prompt == "PASSWORD:" || prompt == "PASSWORD") {
        answer = base64_encode(config.password);
      } else {
        co_return client_error("Unrecognized challenge");
      }
    }
    r = co_await command(std::move(answer));
  }
  if (!r) co_return std::move(r).error();
  if (challenges == 0) co_return response_error("Unexpected number of challenges");
  if (!r->positive()) co_return unexpected(*r);
  co_return Unit{};
}

asio::awaitable<SmtpResult<SmtpSession>> SmtpSession::open(const SmtpConfig& config,
                                                           SessionLimits limits) {
  // Two statements: g++ 12 mishandles co_await in both arms of a conditional expression.
  net::NetResult<net::Stream> stream = net::NetError{net::NetErrorKind::Connect, ""};
  // Ssl starts TLS at connect time; StartTls and None begin in plain text, and StartTls upgrades
  // after the first EHLO.
  if (config.security == net::Security::Ssl) {
    stream = co_await net::connect_tls(config.host, config.port, limits.net);
  } else {
    stream = co_await net::Stream::connect(config.host, config.port, limits.net);
  }
  if (!stream) co_return connect_error(stream.error());
  SmtpSession s(std::move(stream).value(), limits);
  auto greeting = co_await s.read_reply(limits.net.io);
  if (!greeting) co_return std::move(greeting).error();
  if (greeting->code != 220) co_return unexpected(*greeting);
  auto hello = co_await s.ehlo();
  if (!hello) co_return std::move(hello).error();
  if (config.security == net::Security::StartTls) {
    auto tls = co_await s.start_tls(config.host);
    if (!tls) co_return std::move(tls).error();
  }
  // Authentication is always attempted, so a server offering neither PLAIN nor LOGIN makes open
  // fail.
  auto auth = co_await s.authenticate(config);
  if (!auth) co_return std::move(auth).error();
  co_return std::move(s);
}

asio::awaitable<SmtpResult<Reply>> SmtpSession::send(const MailTransaction& t) {
  // Non-ASCII envelope addresses need SMTPUTF8 and a non-ASCII message needs 8BITMIME; the
  // matching MAIL FROM parameters are added only then.
  bool envelope_ascii =
      is_ascii(t.reverse_path) && std::all_of(t.forward_paths.begin(), t.forward_paths.end(),
                                              [](const std::string& a) { return is_ascii(a); });
  bool data_ascii = is_ascii(t.data);
  if (!envelope_ascii && !caps_.smtputf8) {
    co_return client_error(
        "Envelope contains non-ascii chars but server does not support SMTPUTF8");
  }
  if (!data_ascii && !caps_.eightbitmime) {
    co_return client_error("Message contains non-ascii chars but server does not support 8BITMIME");
  }
  std::string mail = "MAIL FROM:<" + t.reverse_path + ">";
  if (!envelope_ascii) mail += " SMTPUTF8";
  if (!data_ascii) mail += " BODY=8BITMIME";
  auto sender = co_await expect_positive(std::move(mail));
  if (!sender) co_return std::move(sender).error();
  // Every recipient must be accepted; the first RCPT rejection ends the transaction with its
  // error.
  for (const auto& to : t.forward_paths) {
    auto rcpt = co_await expect_positive("RCPT TO:<" + to + ">");
    if (!rcpt) co_return std::move(rcpt).error();
  }
  auto data = co_await command("DATA");
  if (!data) co_return std::move(data).error();
  if (data->code != 354) co_return unexpected(*data);
  auto w = co_await stream_.write_all(dot_stuffed(t.data));
  if (!w) co_return stream_error(w.error());
  // The answer to the end of the data waits under final_reply, ten minutes by default, instead of
  // the ordinary I/O limit.
  auto final_reply = co_await read_reply(limits_.final_reply);
  if (!final_reply) co_return std::move(final_reply).error();
  if (!final_reply->positive()) co_return unexpected(*final_reply);
  co_return std::move(final_reply).value();
}

// Any failure, whether write, read or negative reply, folds into false.
asio::awaitable<bool> SmtpSession::noop() {
  auto r = co_await command("NOOP");
  co_return r && r->positive();
}

asio::awaitable<SmtpResult<Reply>> SmtpSession::quit() {
  co_return co_await expect_positive("QUIT");
}

}  // namespace ostrel::smtp

/*
 * Builds IMAP command text from caller values and runs the commands on a Session. quote_string and
 * validate_flag refuse CR, LF and syntax characters before anything is sent. imap_connect chains
 * the TCP connect, an optional STARTTLS exchange, the TLS handshake and LOGIN into one ready
 * Session. select and fetch_raw pass the session a callback that picks out the untagged answers
 * they need, while append_message drives the literal exchange by hand with send_command,
 * read_response and send_raw. Errors are library texts, which the callers prefix with the
 * operation.
 */
#include "imap/client.hpp"

#include <nlohmann/json.hpp>

#include "imap/responses.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

namespace {

constexpr const char* kPlainRefused = "Plain IMAP is not supported — choose SSL or STARTTLS";

// Renders the text as a compact JSON string literal for error messages: quotes and control
// characters come out escaped, and invalid UTF-8 bytes are replaced rather than thrown on.
std::string shown(std::string_view s) {
  return nlohmann::json(std::string(s))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes the message out of a FETCH answer for `uid` (one without a UID item counts too),
// moving the bytes rather than copying them.
bool take_body(Response& r, std::uint32_t uid, std::optional<std::string>& out) {
  // A FETCH that names a different UID is left to the queue by returning false; returning true
  // consumes the response, which is why its text may be moved out below.
  if (const Value* u = fetch_item(r, "UID"); u && u->as_number() != uid) return false;
  Value* body = fetch_body_item(r);
  if (!body || !body->as_text()) return false;
  out = std::move(body->text);
  return true;
}

}  // namespace

net::Limits default_limits() {
  return net::Limits{};
}

// Example: a"b becomes "a\"b" with its surrounding quotes. CR and LF are refused because they
// would end the command line early.
LibResult<std::string> quote_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (char c : s) {
    if (c == '\r' || c == '\n') {
      return fail(std::string("validate: invalid character ") + (c == '\r' ? "'\\r'" : "'\\n'") +
                  " in input");
    }
    // Only backslash and double quote need escaping inside an IMAP quoted string.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

LibResult<Unit> validate_flag(std::string_view flag) {
  for (std::size_t i = 0; i < flag.size(); ++i) {
    char c = flag[i];
    // A backslash is accepted only as the first character, as in system flags such as \Seen;
    // anywhere else it fails.
    bool bad = c == '\r' || c == '\n' || c == '\0' || c == ' ' || c == '(' || c == ')' ||
               c == '{' || c == '"' || (c == '\\' && i != 0);
    if (bad) return fail("validate: invalid flag " + shown(flag));
  }
  return Unit{};
}

LibResult<Unit> validate_flags(const std::vector<std::string>& flags) {
  for (const auto& f : flags) {
    // Stops at the first bad flag and returns that flag's error.
    if (auto ok = validate_flag(f); !ok) return ok;
  }
  return Unit{};
}

// Joins the flags as given, without validating them. Example: {"\Seen", "x"} gives "(\Seen x)".
std::optional<std::string> flag_list_text(const std::vector<std::string>& flags) {
  if (flags.empty()) return std::nullopt;
  std::string out = "(";
  for (std::size_t i = 0; i < flags.size(); ++i) {
    if (i) out += ' ';
    out += flags[i];
  }
  out += ')';
  return out;
}

asio::awaitable<LibResult<Unit>> login(Session& s, std::string_view user,
                                       std::string_view password) {
  auto u = quote_string(user);
  if (!u) co_return fail(std::move(u).error());
  auto p = quote_string(password);
  if (!p) co_return fail(std::move(p).error());
  // Both user and password go out as quoted strings, so either one holding CR or LF fails before
  // anything is sent.
  auto done = co_await s.run("LOGIN " + *u + " " + *p);
  if (!done) co_return fail(std::move(done).error());
  co_return expect_ok(*done);
}

asio::awaitable<LibResult<Unit>> logout(Session& s) {
  auto done = co_await s.run("LOGOUT");
  if (!done) co_return fail(std::move(done).error());
  co_return expect_ok(*done);
}

asio::awaitable<Result<Session>> imap_connect(ImapConfig config, net::Limits limits) {
  // Refused before any socket is opened.
  if (config.security == net::Security::None) co_return AppError::config(kPlainRefused);
  auto tcp = co_await net::Stream::connect(config.host, config.port, limits);
  if (!tcp) co_return AppError::io(tcp.error().message);
  net::Stream stream = std::move(*tcp);
  if (config.security == net::Security::StartTls) {
    // The plain session exists only for the STARTTLS exchange; release_stream hands the same TCP
    // connection back so the handshake below runs on it.
    Session plain(std::move(stream));
    auto done = co_await plain.run("STARTTLS");
    if (!done) co_return AppError::imap("starttls: " + done.error());
    // The exchange itself worked, but the server answered NO or BAD.
    if (!done->ok()) co_return AppError::imap("starttls: " + refusal_text(*done));
    stream = plain.release_stream();
  }
  // For Ssl the handshake follows the connect at once; for StartTls it follows the server's OK.
  auto up = co_await stream.start_tls(config.host);
  if (!up) co_return AppError::imap("tls handshake: " + up.error().message);
  Session session(std::move(stream));
  auto in = co_await login(session, config.username, config.password);
  if (!in) co_return AppError::imap("login: " + in.error());
  co_return session;
}

asio::awaitable<LibResult<Selected>> select(Session& s, std::string_view folder) {
  auto name = quote_string(folder);
  if (!name) co_return fail(std::move(name).error());
  Selected sel;
  auto done = co_await s.run("SELECT " + *name, [&](Response& r) {
    // Only an untagged EXISTS carrying a number sets the count; with none, exists stays 0.
    if (r.name == "EXISTS" && r.number) sel.exists = *r.number;
    return false;  // the queue keeps it as well
  });
  if (!done) co_return fail(std::move(done).error());
  if (auto ok = expect_ok(*done); !ok) co_return fail(std::move(ok).error());
  co_return sel;
}

asio::awaitable<Status> append_message(Session& s, std::string folder,
                                       std::optional<std::string> flags, std::string_view message) {
  auto failed = [&](std::string text) {
    return AppError::imap("append to " + folder + ": " + text);
  };
  auto name = quote_string(folder);
  if (!name) co_return failed(name.error());
  std::string cmd = "APPEND " + *name;
  if (flags) cmd += " " + *flags;
  // IMAP literal syntax with the size in bytes. Example: a 120-byte message gives APPEND "Sent"
  // (\Seen) {120}.
  cmd += " {" + std::to_string(message.size()) + "}";
  auto tag = co_await s.send_command(cmd);
  if (!tag) co_return failed(tag.error());

  // Untagged data may come before the go-ahead; it belongs to the queue.
  for (;;) {
    auto r = co_await s.read_response();
    if (!r) co_return failed(r.error());
    if (r->kind == Response::Kind::Continuation) break;
    if (r->kind == Response::Kind::Untagged) {
      s.queue_unsolicited(std::move(*r));
      continue;
    }
    // A tagged reply before the go-ahead means the server refused the literal.
    co_return failed("could not append mail to mailbox");
  }
  // After the literal, CRLF ends the APPEND command line.
  std::string tail = "\r\n";
  auto sent = co_await s.send_raw(message);
  if (sent) sent = co_await s.send_raw(tail);
  if (!sent) co_return failed(sent.error());
  // The server's tagged completion is what reports whether the message was stored.
  auto done = co_await s.read_until_tagged(*tag, {});
  if (!done) co_return failed(done.error());
  if (auto ok = expect_ok(*done); !ok) co_return failed(ok.error());
  co_return ok_status();
}

asio::awaitable<Result<std::string>> fetch_raw(Session& s, std::string folder, std::uint32_t uid) {
  auto sel = co_await select(s, folder);
  if (!sel) co_return AppError::imap("select " + folder + ": " + sel.error());
  // BODY.PEEK[] fetches the whole message without setting \Seen.
  auto tag = co_await s.send_command("UID FETCH " + std::to_string(uid) + " BODY.PEEK[]");
  if (!tag) co_return AppError::imap("uid_fetch: " + tag.error());
  std::optional<std::string> body;
  auto done =
      co_await s.read_until_tagged(*tag, [&](Response& r) { return take_body(r, uid, body); });
  if (!done) co_return AppError::imap("fetch item: " + done.error());
  if (auto ok = expect_ok(*done); !ok) co_return AppError::imap("fetch item: " + ok.error());
  // The server answered OK but sent no FETCH body for this UID.
  if (!body) co_return AppError::imap("no body for UID " + std::to_string(uid));
  co_return std::move(*body);
}

}  // namespace ostrel::imap

#pragma once
// IMAP operations on one session: connecting and logging in, LOGOUT, SELECT, APPEND and the
// raw message fetch, with the quoting rules every mailbox argument follows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/config.hpp"
#include "imap/session.hpp"
#include "net/stream.hpp"

namespace ostrel::imap {

// The time limits of every IMAP connection the program opens.
net::Limits default_limits();

// An IMAP quoted string: between double quotes, backslash and double quote escaped. A text
// holding CR or LF is refused with the library's "validate: …" text.
LibResult<std::string> quote_string(std::string_view s);

// A flag or keyword may not hold CR, LF, NUL, a blank, "(", ")", "{", a double quote, or a
// backslash other than a leading one; refused with a "validate: …" text.
LibResult<Unit> validate_flag(std::string_view flag);
LibResult<Unit> validate_flags(const std::vector<std::string>& flags);
// "(a b c)"; none for an empty list.
std::optional<std::string> flag_list_text(const std::vector<std::string>& flags);

// TCP, TLS by the config's security (STARTTLS sent at once on the plain connection), LOGIN.
// Errors: Config for security none, Io for the connection, Imap "tls handshake: …",
// "starttls: …" or "login: …". Logs nothing; a failure drops the connection.
boost::asio::awaitable<Result<Session>> imap_connect(ImapConfig config,
                                                     net::Limits limits = default_limits());

boost::asio::awaitable<LibResult<Unit>> login(Session& s, std::string_view user,
                                              std::string_view password);
boost::asio::awaitable<LibResult<Unit>> logout(Session& s);

struct Selected {
  std::uint32_t exists = 0;
};
// SELECT; the error is the library's text (callers add "select {folder}: ").
boost::asio::awaitable<LibResult<Selected>> select(Session& s, std::string_view folder);

// APPEND of `message` to `folder` with an optional flag text already in parentheses; no date.
// Errors: Imap "append to {folder}: …".
boost::asio::awaitable<Status> append_message(Session& s, std::string folder,
                                              std::optional<std::string> flags,
                                              std::string_view message);

// SELECT and UID FETCH BODY.PEEK[] of one message: its raw bytes.
boost::asio::awaitable<Result<std::string>> fetch_raw(Session& s, std::string folder,
                                                      std::uint32_t uid);

}  // namespace ostrel::imap

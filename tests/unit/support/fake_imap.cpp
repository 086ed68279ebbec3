/*
 * Implements the fake IMAP script: it optionally answers a plain STARTTLS line, does the server
 * side of the TLS handshake, answers the login line, and then passes each later line to the test's
 * handler until the client closes or the handler returns false. Every line received, and each
 * literal as "<bytes>", is added under the transcript's mutex, so the test thread can copy it
 * while the server thread writes.
 */
#include "support/fake_imap.hpp"

#include <algorithm>

namespace ostrel::test {

namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return s;
}

ImapCommand command_of(const std::string& line) {
  // The tag is everything before the first space; a line without a space becomes a tag equal to
  // the whole line.
  return {line.substr(0, line.find(' ')), line};
}

}  // namespace

bool ImapCommand::is(std::string_view command) const {
  // Skips the tag and its space, with min keeping substr in range on a short line. For "a1 uid
  // move 1 X\r\n" and "UID MOVE", the first 8 characters match and the next one is a space, so it
  // matches; "UID MOVEX" would not.
  auto rest = line.substr(std::min(line.size(), tag.size() + 1));
  std::string want = upper(std::string(command));
  return upper(rest.substr(0, want.size())) == want &&
         (rest.size() == want.size() || rest[want.size()] == ' ' || rest[want.size()] == '\r');
}

void ImapTranscript::add(std::string s) {
  std::lock_guard g(mu);
  lines.push_back(std::move(s));
}

std::vector<std::string> ImapTranscript::copy() {
  std::lock_guard g(mu);
  return lines;
}

void reply(FakeConn& c, const ImapCommand& cmd, std::string_view status_and_text) {
  c.send(cmd.tag + " " + std::string(status_and_text) + "\r\n");
}

std::string take_literal(FakeConn& c, const ImapCommand& cmd, ImapTranscript& seen) {
  auto open = cmd.line.rfind('{');
  // stoul reads the digits after the last '{' and stops at '}', so "{12}" gives 12.
  std::size_t n = std::stoul(cmd.line.substr(open + 1));
  c.send("+ OK\r\n");
  // Reads two more bytes than announced, for the CRLF that ends the literal, and records them too.
  std::string bytes = c.read_exact(n + 2);
  seen.add("<" + bytes + ">");
  return bytes.substr(0, n);
}

bool ok_to_everything(FakeConn& c, const ImapCommand& cmd, ImapTranscript& seen) {
  if (cmd.is("APPEND")) {
    take_literal(c, cmd, seen);
    reply(c, cmd, "OK [APPENDUID 1 1] Append completed");
  } else {
    reply(c, cmd, "OK done");
  }
  return true;
}

FakeServer::Script fake_imap(const KeyPair& cert, ImapTranscript& seen, ImapHandler handler,
                             FakeImapOptions options) {
  // cert and seen are captured by reference, so both must outlive every connection that runs this
  // script.
  return [&cert, &seen, handler = std::move(handler), options](FakeConn& c) {
    if (options.starttls) {
      std::string line = c.read_line();
      seen.add(line);
      c.send("* OK ready\r\n" + command_of(line).tag + " OK begin TLS\r\n");
    }
    // Without starttls the handshake happens right away, so the connection is TLS from its first
    // byte.
    if (!c.start_tls(cert)) return;
    std::string login = c.read_line();
    if (login.empty()) return;
    seen.add(login);
    c.send("* OK ready\r\n" + command_of(login).tag + " OK logged in\r\n");
    if (options.after_login) options.after_login();
    for (;;) {
      std::string line = c.read_line();
      if (line.empty()) return;
      seen.add(line);
      if (!handler(c, command_of(line))) return;
    }
  };
}

}  // namespace ostrel::test

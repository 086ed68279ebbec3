#pragma once
// A scripted IMAP server on top of FakeServer: TLS (implicit or after STARTTLS), LOGIN
// answered OK, then every command line goes to the test's handler. For exact-byte tests and
// odd servers (no MOVE, a refused command, BYE in the middle, a stall).

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_server.hpp"

namespace ostrel::test {

struct ImapCommand {
  std::string tag;
  std::string line;                         // the whole command line with its CRLF
  bool is(std::string_view command) const;  // "APPEND", "UID MOVE", … (case-insensitive)
};

// Answers one command; false ends the connection.
using ImapHandler = std::function<bool(FakeConn&, const ImapCommand&)>;

struct FakeImapOptions {
  bool starttls = false;              // plain until STARTTLS, then TLS
  std::function<void()> after_login;  // runs once LOGIN was answered
};

// What the scripted connections received, in order: command lines, and literal bytes
// (with their CRLF) as "<bytes>".
struct ImapTranscript {
  std::mutex mu;
  std::vector<std::string> lines;
  void add(std::string s);
  std::vector<std::string> copy();
};

FakeServer::Script fake_imap(const KeyPair& cert, ImapTranscript& seen, ImapHandler handler,
                             FakeImapOptions options = {});

// "TAG OK text\r\n", or NO/BAD with a text.
void reply(FakeConn& c, const ImapCommand& cmd, std::string_view status_and_text);
// For a command ending in a literal announcement: sends "+ OK", reads the literal and its CRLF
// and records it.
std::string take_literal(FakeConn& c, const ImapCommand& cmd, ImapTranscript& seen);

// Answers every command OK and stores APPENDs.
bool ok_to_everything(FakeConn& c, const ImapCommand& cmd, ImapTranscript& seen);

}  // namespace ostrel::test

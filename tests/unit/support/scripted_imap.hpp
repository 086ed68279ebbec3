#pragma once
// A scripted IMAP peer over the fake server: a greeting, then every command line answered by
// a reply function. The command lines it received are kept in order (without tags and line
// ends; an untagged line such as DONE as it stands).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "imap/session.hpp"
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_certs.hpp"
#include "support/test_limits.hpp"

namespace ostrel::test {

// Answers one command: the response bytes, the tagged line included.
using ImapReply = std::function<std::string(const std::string& tag, const std::string& command)>;

struct ImapLog {
  std::mutex mu;
  std::vector<std::string> commands;
  void add(std::string c) {
    std::lock_guard g(mu);
    commands.push_back(std::move(c));
  }
  std::vector<std::string> all() {
    std::lock_guard g(mu);
    return commands;
  }
};

// `cert` set: the connection is TLS from the first byte.
inline FakeServer::Script imap_script(ImapReply reply, std::shared_ptr<ImapLog> log,
                                      std::optional<KeyPair> cert = std::nullopt) {
  return [reply, log, cert](FakeConn& c) {
    if (cert && !c.start_tls(*cert)) return;
    c.send("* OK ready\r\n");
    for (;;) {
      std::string line = c.read_line();
      if (line.empty()) return;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      std::size_t sp = line.find(' ');
      bool tagged = sp != std::string::npos && line != "DONE";
      std::string tag = tagged ? line.substr(0, sp) : "";
      std::string command = tagged ? line.substr(sp + 1) : line;
      log->add(command);
      std::string out = reply(tag, command);
      if (out == "close") return;
      if (!out.empty()) c.send(out);
    }
  };
}

inline std::string ok(const std::string& tag, const std::string& text = "done") {
  return tag + " OK " + text + "\r\n";
}

// Runs `op` on a plain session with the peer on `port`.
template <class T>
T on_plain_session(std::uint16_t port,
                   std::function<boost::asio::awaitable<T>(imap::Session&)> op) {
  return run_async([](std::uint16_t port, auto op) -> boost::asio::awaitable<T> {
    auto stream =
        co_await net::Stream::connect("127.0.0.1", port, short_limits(std::chrono::seconds(3)));
    if (!stream) throw std::runtime_error(stream.error().message);
    imap::Session s(std::move(*stream));
    co_return co_await op(s);
  }(port, std::move(op)));
}

}  // namespace ostrel::test

// The IMAP client against a scripted server: the exact bytes it sends and how it fails.
#include <gtest/gtest.h>

#include "imap/client.hpp"
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_limits.hpp"

namespace ostrel::imap {
namespace {

namespace asio = boost::asio;
using test::FakeConn;
using test::FakeServer;

// Half a second, so the stalled-server case times out quickly.
net::Limits test_limits() {
  return test::short_limits(std::chrono::milliseconds(500));
}

// Security defaults to Ssl, where TLS starts at connect, before any IMAP line.
ImapConfig config_for(std::uint16_t port, net::Security sec = net::Security::Ssl) {
  return ImapConfig{"localhost", port, "user", "secret", sec};
}

// Connects and logs in; answers "ok" or the error text.
std::string connect_text(const ImapConfig& config) {
  // The lambda takes the config by value, so the coroutine frame owns its copy; run_async drives
  // the coroutine to completion and returns the string.
  return test::run_async([](ImapConfig c) -> asio::awaitable<std::string> {
    auto s = co_await imap_connect(c, test_limits());
    co_return s ? "ok" : s.error().text();
  }(config));
}

class ImapClientTest : public ::testing::Test {
 protected:
  void SetUp() override { test::trust_test_ca(); }
  test::KeyPair cert_ = test::server_cert("localhost", "127.0.0.1");
};

TEST_F(ImapClientTest, LoginQuotesBackslashAndQuoteAndPassesGreetingOver) {
  std::string login;
  // With Ssl the handshake comes first; the server reads the LOGIN line before sending any
  // greeting.
  FakeServer server({[&](FakeConn& c) {
    ASSERT_TRUE(c.start_tls(cert_));
    login = c.read_line();
    // The greeting may come after the client's first command.
    c.send("* OK ready\r\nA1 OK logged in\r\n");
  }});
  ImapConfig cfg = config_for(server.port());
  cfg.username = "us\"er";
  cfg.password = "p\\a\"ss";
  EXPECT_EQ(connect_text(cfg), "ok");
  server.join();
  // Each quote and backslash gets a backslash before it, and both arguments are wrapped in quotes.
  EXPECT_EQ(login, "A1 LOGIN \"us\\\"er\" \"p\\\\a\\\"ss\"\r\n");
}

TEST_F(ImapClientTest, LoginWithLineBreakIsRefusedBeforeSending) {
  // A bare LF or CR in the password is refused by validation; the server gets a TLS session but no
  // LOGIN.
  for (std::string pw : {"a\nb", "a\rb"}) {
    FakeServer server({[&](FakeConn& c) {
      c.start_tls(cert_);
      c.wait_closed();
    }});
    ImapConfig cfg = config_for(server.port());
    cfg.password = pw;
    // In both passwords the line break is at index 1, which decides which escape the message
    // names.
    std::string want = pw[1] == '\n' ? "'\\n'" : "'\\r'";
    EXPECT_EQ(connect_text(cfg), "imap: login: validate: invalid character " + want + " in input");
    server.join();
    EXPECT_EQ(server.transcript(0).find("LOGIN"), std::string::npos);
  }
}

TEST_F(ImapClientTest, StartTlsIsSentAtOnceAndBytesAfterItsOkAreDiscarded) {
  std::string first, login;
  FakeServer server({[&](FakeConn& c) {
    // The STARTTLS line is read before any greeting is sent, which shows the client sends it
    // without waiting for one.
    first = c.read_line();
    // Greeting, reply and trailing bytes in one write: the trailing line must not survive
    // into the TLS session.
    c.send("* OK ready\r\nA1 OK begin TLS\r\n* 9 EXISTS injected\r\n");
    ASSERT_TRUE(c.start_tls(cert_));
    login = c.read_line();
    c.send("A1 OK logged in\r\n");
  }});
  EXPECT_EQ(connect_text(config_for(server.port(), net::Security::StartTls)), "ok");
  server.join();
  EXPECT_EQ(first, "A1 STARTTLS\r\n");
  // After the upgrade, the LOGIN tag is A1 again.
  EXPECT_EQ(login, "A1 LOGIN \"user\" \"secret\"\r\n");
}

TEST_F(ImapClientTest, ConnectionFailuresCarryTheirStep) {
  // One certificate is for another host name and the other is self-signed outside the test CA;
  // both must fail verification.
  auto other_name = test::server_cert("mail.example.org", "192.0.2.7");
  auto self_signed = test::self_signed_cert();
  // Each script fails one step; prefix is only the start of the expected text, because some
  // details vary.
  struct Case {
    const char* name;
    net::Security sec;
    FakeServer::Script script;
    std::string prefix;
  };
  std::vector<Case> cases = {
      {"starttls refused", net::Security::StartTls,
       [](FakeConn& c) {
         c.read_line();
         c.send("* OK hi\r\nA1 BAD [CLIENTBUG] unknown command\r\n");
         c.wait_closed();
       },
       "imap: starttls: bad response: [CLIENTBUG] unknown command"},
      {"starttls no", net::Security::StartTls,
       [](FakeConn& c) {
         c.read_line();
         c.send("A1 NO not now\r\n");
         c.wait_closed();
       },
       "imap: starttls: no response: not now"},
      {"plain server on tls port", net::Security::Ssl,
       [](FakeConn& c) {
         // A plaintext greeting on the TLS port fails the handshake; only the step is compared,
         // not its detail.
         c.send("* OK plain IMAP here\r\n");
         c.wait_closed();
       },
       "imap: tls handshake: "},
      {"certificate for another name", net::Security::Ssl,
       [&](FakeConn& c) { c.start_tls(other_name); },
       "imap: tls handshake: certificate verify failed"},
      {"untrusted certificate", net::Security::StartTls,
       [&](FakeConn& c) {
         c.read_line();
         c.send("A1 OK go\r\n");
         // The self-signed certificate is offered after STARTTLS, so verification also applies to
         // upgraded connections.
         c.start_tls(self_signed);
       },
       "imap: tls handshake: certificate verify failed"},
      {"wrong password", net::Security::Ssl,
       [&](FakeConn& c) {
         c.start_tls(cert_);
         c.read_line();
         c.send("A1 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n");
         c.wait_closed();
       },
       "imap: login: no response: [AUTHENTICATIONFAILED] Authentication failed."},
      {"bye mid-command", net::Security::Ssl,
       [&](FakeConn& c) {
         c.start_tls(cert_);
         c.read_line();
         // A BYE as the only reply to LOGIN, after which the script ends, shows up as a lost
         // connection.
         c.send("* BYE going away\r\n");
       },
       "imap: login: connection lost"},
      {"stalled server", net::Security::Ssl,
       [&](FakeConn& c) {
         c.start_tls(cert_);
         // Never replies, so the client hits the test_limits timeout while waiting for the LOGIN
         // answer.
         c.wait_closed();
       },
       "imap: login: timed out waiting for the server"},
      {"garbage reply", net::Security::Ssl,
       [&](FakeConn& c) {
         c.start_tls(cert_);
         c.read_line();
         // A tagged line without an OK, NO or BAD status is a parse error.
         c.send("A1 WHAT\r\n");
         c.wait_closed();
       },
       "imap: login: unable to parse response: tagged response without a status"},
  };
  for (auto& tc : cases) {
    FakeServer server({tc.script});
    std::string got = connect_text(config_for(server.port(), tc.sec));
    EXPECT_EQ(got.substr(0, tc.prefix.size()), tc.prefix) << tc.name << ": " << got;
    server.join();
    // When the failing step comes before login, the transcript must hold no LOGIN at all.
    if (tc.prefix.find("login") == std::string::npos) {
      EXPECT_EQ(server.transcript(0).find("LOGIN"), std::string::npos)
          << tc.name << ": no LOGIN may follow a failed security step";
    }
  }
}

TEST_F(ImapClientTest, PlainImapIsRefusedWithoutTraffic) {
  // The refusal is a config-kind error, so nothing about port 1 shows up in the answer.
  EXPECT_EQ(connect_text(config_for(1, net::Security::None)),
            "config: Plain IMAP is not supported — choose SSL or STARTTLS");
}

}  // namespace
}  // namespace ostrel::imap

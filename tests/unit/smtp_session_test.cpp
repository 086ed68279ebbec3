// The SMTP client against a scripted server: the exact bytes it sends and the texts it fails
// with.
#include <gtest/gtest.h>

#include "smtp/sent_copy.hpp"
#include "smtp/transport.hpp"
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_limits.hpp"

namespace ostrel::smtp {
namespace {

namespace asio = boost::asio;
using test::FakeConn;
using test::FakeServer;

// One multi-line EHLO reply offering 8BITMIME, SMTPUTF8 and both LOGIN and PLAIN.
constexpr const char* kEhloPlainLogin =
    "250-fake.example\r\n250-8BITMIME\r\n250-SMTPUTF8\r\n250 AUTH LOGIN PLAIN\r\n";

// Shortens the network limits and the final-reply wait to 1.5 seconds so that failing cases end
// quickly; the stalled case depends on this.
Transport transport_for(std::uint16_t port, net::Security sec = net::Security::None) {
  auto t = smtp_transport({"localhost", port, "user", "secret", sec});
  EXPECT_TRUE(t);
  // t is dereferenced right after the check, so callers must pass a config that builds.
  t->limits.net = test::short_limits(std::chrono::milliseconds(1500));
  t->limits.final_reply = std::chrono::milliseconds(1500);
  return *t;
}

OutgoingMessage message() {
  OutgoingMessage m;
  m.from = "Ann <ann@example.com>";
  m.to = {"bob@example.org"};
  m.cc = {"carol@example.org"};
  m.bcc = {"dave@example.net"};
  m.subject = "Dots";
  // Lines starting with a dot make the client dot-stuff the DATA block.
  m.text = ".leading dot\n..two\nend";
  return m;
}

// A constant clock and a 40-'B' boundary make the built bytes reproducible, so a test can rebuild
// them and compare with the transcript.
BuildEnv fixed_env() {
  return {[] { return std::chrono::system_clock::time_point(std::chrono::seconds(1709647629)); },
          [] { return std::string(40, 'B'); }};
}

// Sends and answers "id=…" / "id=null" or the error text.
std::string send_text(const Transport& t, const OutgoingMessage& m,
                      std::optional<SaveToSent> save = std::nullopt) {
  // The coroutine takes its arguments by value, so they live in its frame for the whole run.
  return test::run_async([](Transport t, OutgoingMessage m,
                            std::optional<SaveToSent> save) -> asio::awaitable<std::string> {
    auto r = co_await smtp_deliver(t, m, save, fixed_env());
    if (!r) co_return r.error().text();
    // An unset imap_appended means no sent copy was attempted, and then nothing is added to the
    // text.
    co_return "id=" + r->message_id.value_or("null") +
        (r->imap_appended ? (*r->imap_appended ? " appended" : " not appended") : "");
  }(t, m, save));
}

std::string test_text(const Transport& t) {
  return test::run_async([](Transport t) -> asio::awaitable<std::string> {
    auto r = co_await smtp_test(t);
    co_return r ? "ok" : r.error().text();
  }(t));
}

// Reads one line and answers it.
void answer(FakeConn& c, const std::string& reply) {
  c.read_line();
  c.send(reply);
}

// Sends the greeting, answers EHLO, then sends 235 for the first AUTH line. This suits PLAIN,
// which sends the credentials on that one line.
void greet_and_auth(FakeConn& c, const std::string& ehlo = kEhloPlainLogin) {
  c.send("220 fake ESMTP\r\n");
  answer(c, ehlo);
  answer(c, "235 ok\r\n");
}

// The DATA block up to and including the end-of-data line.
std::string read_data(FakeConn& c) {
  // Collects lines through the lone dot line. An empty read means the peer closed, which also ends
  // the loop.
  std::string data;
  while (true) {
    std::string line = c.read_line();
    data += line;
    if (line == ".\r\n" || line.empty()) return data;
  }
}

TEST(SmtpSession, TranscriptOfASendWithPlainAndDotStuffing) {
  // After answering QUIT, the server waits for the client to close, so the transcript is complete.
  FakeServer server({[](FakeConn& c) {
    greet_and_auth(c);
    answer(c, "250 sender ok\r\n");
    for (int i = 0; i < 3; ++i) answer(c, "250 rcpt ok\r\n");
    answer(c, "354 go\r\n");
    read_data(c);
    // Two replies arrive in one write, and the message id comes from the first one's text.
    c.send("250 2.0.0 Ok: queued as 4XyZ\r\n250 ignored\r\n");
    answer(c, "221 bye\r\n");
    c.wait_closed();
  }});
  EXPECT_EQ(send_text(transport_for(server.port()), message()), "id=2.0.0 Ok: queued as 4XyZ");
  server.join();

  auto built = build_message(message(), fixed_env());
  ASSERT_TRUE(built);
  std::string body = built->formatted();
  // The client names itself with the bracketed loopback address and picks PLAIN even though LOGIN
  // is listed first. It sends one RCPT for each To, Cc and Bcc address, in that order.
  std::string want =
      "EHLO [127.0.0.1]\r\n"
      "AUTH PLAIN AHVzZXIAc2VjcmV0\r\n"
      "MAIL FROM:<ann@example.com>\r\n"
      "RCPT TO:<bob@example.org>\r\n"
      "RCPT TO:<carol@example.org>\r\n"
      "RCPT TO:<dave@example.net>\r\n"
      "DATA\r\n";
  std::string stuffed = body;
  // Mirrors dot-stuffing: a second dot is inserted after each CRLF that precedes a dot. Stepping
  // by 4 moves past the inserted dot so it is not stuffed again.
  for (std::size_t at = 0; (at = stuffed.find("\r\n.", at)) != std::string::npos; at += 4) {
    stuffed.insert(at + 2, ".");
  }
  want += stuffed + ".\r\nQUIT\r\n";
  EXPECT_EQ(server.transcript(0), want);
  // LF line ends became CRLF, and each leading dot was doubled.
  EXPECT_NE(want.find("\r\n..leading dot\r\n...two\r\n"), std::string::npos);
  // The Bcc address reaches RCPT only, never the message bytes.
  EXPECT_EQ(body.find("dave"), std::string::npos);
}

TEST(SmtpSession, LoginAnswersItsChallenges) {
  FakeServer server({[](FakeConn& c) {
    c.send("220 fake\r\n");
    // The AUTH=LOGIN spelling is also recognised, and each 334 challenge gets one base64 line in
    // reply.
    answer(c, "250-fake\r\n250 AUTH=LOGIN\r\n");
    answer(c, "334 VXNlcm5hbWU6\r\n");
    answer(c, "334 UGFzc3dvcmQ6\r\n");
    answer(c, "235 ok\r\n");
    answer(c, "250 ok\r\n");
    answer(c, "221 bye\r\n");
    c.wait_closed();
  }});
  // After authenticating, the connection test sends NOOP and then QUIT.
  EXPECT_EQ(test_text(transport_for(server.port())), "ok");
  server.join();
  EXPECT_EQ(server.transcript(0),
            "EHLO [127.0.0.1]\r\nAUTH LOGIN\r\ndXNlcg==\r\nc2VjcmV0\r\nNOOP\r\nQUIT\r\n");
}

TEST(SmtpSession, FailuresCarryTheirKindWords) {
  struct Case {
    std::string name;
    FakeServer::Script script;
    std::string want;
  };
  // Every error text names the operation and a kind: internal client error, permanent or transient
  // error with the code, response error, or network error.
  std::vector<Case> cases = {
      {"no common mechanism",
       [](FakeConn& c) {
         c.send("220 fake\r\n");
         answer(c, "250-fake\r\n250 AUTH CRAM-MD5 XOAUTH2\r\n");
         c.wait_closed();
       },
       "smtp: send: internal client error: No compatible authentication mechanism was found"},
      {"535",
       [](FakeConn& c) {
         c.send("220 fake\r\n");
         answer(c, kEhloPlainLogin);
         answer(c, "535 5.7.8 Authentication credentials invalid\r\n");
         c.wait_closed();
       },
       "smtp: send: permanent error (535): 5.7.8 Authentication credentials invalid"},
      {"421 greeting",
       [](FakeConn& c) {
         c.send("421 4.3.2 Service not available\r\n");
         c.wait_closed();
       },
       "smtp: send: transient error (421): 4.3.2 Service not available"},
      {"endless challenges",
       [](FakeConn& c) {
         c.send("220 fake\r\n");
         answer(c, kEhloPlainLogin);
         // Eleven challenges in a row: the client answers the first ten and fails on the eleventh.
         for (int i = 0; i < 11; ++i) answer(c, "334 \r\n");
         c.wait_closed();
       },
       "smtp: send: response error: Unexpected number of challenges"},
      {"recipient refused",
       [](FakeConn& c) {
         greet_and_auth(c);
         answer(c, "250 ok\r\n");
         answer(c, "550 5.1.1 No such user\r\n");
         c.wait_closed();
       },
       "smtp: send: permanent error (550): 5.1.1 No such user"},
      {"starttls offered but plain kept",
       [](FakeConn& c) {
         // STARTTLS is offered, but Security::None keeps the session plain. Authentication still
         // works, and the 452 to MAIL FROM is what gets reported.
         greet_and_auth(c, "250-fake\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n");
         answer(c, "452 4.3.1 Insufficient storage\r\n");
         c.wait_closed();
       },
       "smtp: send: transient error (452): 4.3.1 Insufficient storage"},
      {"garbage",
       [](FakeConn& c) {
         c.send("hello there\r\n");
         c.wait_closed();
       },
       "smtp: send: response error: invalid response"},
      {"closed in a reply",
       [](FakeConn& c) {
         // A continuation line arrives with no final line before the close.
         c.send("220-fake\r\n");
         c.close();
       },
       "smtp: send: response error: incomplete response"},
      {"stalled", [](FakeConn& c) { c.wait_closed(); },
       "smtp: send: network error: timed out waiting for the server"},
  };
  for (auto& c : cases) {
    FakeServer server({c.script});
    EXPECT_EQ(send_text(transport_for(server.port()), message()), c.want) << c.name;
    server.join();
    // Counts how often the client's credentials line appears, one step past each match.
    if (c.name == "endless challenges") {
      std::string t = server.transcript(0);
      std::size_t answers = 0;
      for (std::size_t at = 0; (at = t.find("AHVzZXIAc2VjcmV0\r\n", at)) != std::string::npos; ++at)
        ++answers;
      EXPECT_EQ(answers, 11u);  // the initial response and ten answers
    }
    if (c.name == "starttls offered but plain kept") {
      // With plain security configured, the client must never send STARTTLS.
      EXPECT_EQ(server.transcript(0).find("STARTTLS"), std::string::npos);
    }
  }
}

// With StartTls requested, a server that does not offer STARTTLS makes the send fail with an
// internal client error.
TEST(SmtpSession, StartTlsMustBeOfferedAndPlainAuthNeedsItsMechanisms) {
  FakeServer server({[](FakeConn& c) {
    c.send("220 fake\r\n");
    answer(c, kEhloPlainLogin);
    c.wait_closed();
  }});
  EXPECT_EQ(send_text(transport_for(server.port(), net::Security::StartTls), message()),
            "smtp: send: internal client error: STARTTLS is not supported on this server");
  server.join();

  // Mechanisms listed only after STARTTLS are unusable on a plain session.
  FakeServer plain({[](FakeConn& c) {
    c.send("220 fake\r\n");
    answer(c, "250-fake\r\n250 STARTTLS\r\n");
    c.wait_closed();
  }});
  EXPECT_EQ(send_text(transport_for(plain.port()), message()),
            "smtp: send: internal client error: No compatible authentication mechanism was found");
  plain.join();
}

TEST(SmtpSession, NonAsciiEnvelopeAndMessageAskForTheirExtensions) {
  OutgoingMessage m = message();
  // A non-ASCII sender domain makes MAIL FROM carry SMTPUTF8 together with BODY=8BITMIME.
  m.from = "joerg@bücher.de";
  m.cc.clear();
  m.bcc.clear();
  FakeServer server({[](FakeConn& c) {
    greet_and_auth(c);
    answer(c, "250 ok\r\n");
    answer(c, "250 ok\r\n");
    answer(c, "354 go\r\n");
    read_data(c);
    // A bare 250 carries no text, so the message id is absent and shows as id=null.
    c.send("250\r\n");
    answer(c, "221 bye\r\n");
  }});
  EXPECT_EQ(send_text(transport_for(server.port()), m), "id=null");
  server.join();
  EXPECT_NE(server.transcript(0).find("MAIL FROM:<joerg@bücher.de> SMTPUTF8 BODY=8BITMIME\r\n"),
            std::string::npos);

  FakeServer old({[](FakeConn& c) {
    // Without SMTPUTF8 offered, the client fails with an internal client error instead of sending
    // the envelope.
    greet_and_auth(c, "250-fake\r\n250 AUTH PLAIN\r\n");
    c.wait_closed();
  }});
  EXPECT_EQ(send_text(transport_for(old.port()), m),
            "smtp: send: internal client error: Envelope contains non-ascii chars but server "
            "does not support SMTPUTF8");
  old.join();
}

TEST(SmtpSession, NoopOutcomesOfTheConnectionTest) {
  struct Case {
    std::string noop, quit, want;
  };
  // A NOOP answer other than 250 rejects the test. Unlike a send, a failing QUIT is reported here.
  std::vector<Case> cases = {
      {"250 ok\r\n", "221 bye\r\n", "ok"},
      {"502 5.5.1 not implemented\r\n", "221 bye\r\n", "smtp: server rejected test connection"},
      {"250 ok\r\n", "554 no\r\n", "smtp: test: permanent error (554): no"},
  };
  for (const auto& c : cases) {
    FakeServer server({[&](FakeConn& conn) {
      greet_and_auth(conn);
      answer(conn, c.noop);
      answer(conn, c.quit);
      conn.wait_closed();
    }});
    EXPECT_EQ(test_text(transport_for(server.port())), c.want) << c.noop << c.quit;
    server.join();
    EXPECT_NE(server.transcript(0).find("NOOP\r\nQUIT\r\n"), std::string::npos);
  }
  // Port 1 has no listener, so the connection is refused.
  EXPECT_EQ(test_text(transport_for(1)),
            "smtp: test: Connection error: Connection refused (os error 111)");
}

TEST(SmtpSession, SentCopyOnlyAfterDeliveryAndFailedQuitIsIgnored) {
  std::vector<std::string> copies;
  bool refuse = false;
  // Replaces the IMAP append with a recorder. Each copy must go to Sent with the \Seen flag, and
  // refuse makes the append fail.
  set_sent_appender([&](const imap::ImapConfig&, std::string folder, std::string bytes,
                        std::vector<std::string> flags) -> asio::awaitable<Status> {
    EXPECT_EQ(folder, "Sent");
    EXPECT_EQ(flags, std::vector<std::string>{"\\Seen"});
    copies.push_back(bytes);
    if (refuse) co_return AppError::imap("append to Sent: NO [TRYCREATE] no such folder");
    co_return ok_status();
  });
  // Port 1 is never contacted because the appender has been replaced.
  SaveToSent save{{"localhost", 1, "u", "p", net::Security::Ssl}, "Sent"};
  auto delivering = [](FakeConn& c) {
    greet_and_auth(c);
    for (int i = 0; i < 4; ++i) answer(c, "250 ok\r\n");
    c.read_line();
    c.send("354 go\r\n");
    read_data(c);
    c.send("250 queued\r\n");
    // A server that closes instead of answering QUIT must not turn a delivered message into a
    // failure.
    c.close();  // before QUIT is answered
  };
  // Two scripted connections on one port, one for each send.
  FakeServer server({delivering, delivering});
  EXPECT_EQ(send_text(transport_for(server.port()), message(), save), "id=queued appended");
  // A failed append shows up as "not appended", not as a send error.
  refuse = true;
  EXPECT_EQ(send_text(transport_for(server.port()), message(), save), "id=queued not appended");
  server.join();
  ASSERT_EQ(copies.size(), 2u);
  auto built = build_message(message(), fixed_env());
  // The saved copy is byte-for-byte the built message, which already has no Bcc.
  EXPECT_EQ(copies[0], built->formatted());

  FakeServer refusing({[](FakeConn& c) {
    greet_and_auth(c);
    answer(c, "550 no\r\n");
    c.wait_closed();
  }});
  EXPECT_EQ(send_text(transport_for(refusing.port()), message(), save),
            "smtp: send: permanent error (550): no");
  refusing.join();
  // A refused recipient means nothing was delivered, so no copy is saved.
  EXPECT_EQ(copies.size(), 2u);
  // Restores the default appender so later tests are unaffected.
  set_sent_appender(nullptr);
}

TEST(SmtpTransport, BuilderChecksTheTlsHost) {
  // The TLS modes check the host as a DNS name when the transport is built. Without TLS, an empty
  // host is accepted.
  EXPECT_EQ(smtp_transport({"", 465, "u", "p", net::Security::Ssl}).error().text(),
            "smtp: relay: tls error: invalid DNS name");
  EXPECT_EQ(smtp_transport({"a b", 587, "u", "p", net::Security::StartTls}).error().text(),
            "smtp: starttls relay: tls error: invalid DNS name");
  EXPECT_TRUE(smtp_transport({"", 25, "u", "p", net::Security::None}));
}

TEST(SmtpConfigRead, DefaultsAndFaults) {
  // Security defaults to starttls when omitted.
  auto c = read_smtp_config(
      jsonr::json::parse(R"({"host":"h","port":587,"username":"u","password":"p","accountId":1})"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->security, net::Security::StartTls);
  struct Case {
    const char* in;
    const char* want;
  };
  Case cases[] = {
      {R"({"host":"h","port":1,"username":"u"})", "missing field `password`"},
      {R"({"host":"h","port":1,"username":"u","password":"p","security":"SSL"})",
       "unknown variant `SSL`, expected one of `ssl`, `starttls`, `none`"},
      {R"({"host":"h","port":-1,"username":"u","password":"p"})",
       "invalid value: integer `-1`, expected u16"},
      {R"(null)", "invalid type: null, expected struct SmtpConfig"},
  };
  for (const auto& k : cases) {
    auto r = read_smtp_config(jsonr::json::parse(k.in));
    EXPECT_EQ(r ? "ok" : r.error(), k.want) << k.in;
  }
}

TEST(SmtpReply, MultiLineRepliesAndFaults) {
  // A reply ends at the line whose code is followed by a space. The consumed text is removed from
  // buf, and the unfinished reply stays.
  std::string buf = "250-first\r\n250-second\r\n250 last\r\n220 next";
  auto r = take_reply(buf);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->code, 250);
  EXPECT_EQ((*r)->lines, (std::vector<std::string>{"first", "second", "last"}));
  EXPECT_EQ(buf, "220 next");
  // An unfinished reply gives an empty optional, not an error.
  auto more = take_reply(buf);
  ASSERT_TRUE(more);
  EXPECT_FALSE(*more);
  std::string mixed = "250-a\r\n251 b\r\n";
  // All lines of one reply must share a code, so mixing 250 and 251 is an error.
  EXPECT_FALSE(take_reply(mixed));
  // Leading dots are doubled and the closing dot line is added, with a CRLF first when the data
  // lacks one.
  EXPECT_EQ(dot_stuffed(".a\r\nb\r\n.\r\n"), "..a\r\nb\r\n..\r\n.\r\n");
  EXPECT_EQ(dot_stuffed("no end"), "no end\r\n.\r\n");
}

}  // namespace
}  // namespace ostrel::smtp

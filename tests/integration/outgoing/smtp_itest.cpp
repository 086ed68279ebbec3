/*
 * Runs the SMTP sending path against a Python aiosmtpd sink started per test, and optionally
 * against a Dovecot server named by environment variables for the Sent copy. A fixed build
 * environment makes build_message produce the same bytes on every call, so expected_bytes can
 * rebuild the message and compare it with what the sink stored. Each test creates a Sink, sends
 * through deliver, then checks the sink's numbered .eml and .json files together with the result
 * or the exact error text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "imap/pool.hpp"
#include "peer.hpp"
#include "smtp/transport.hpp"

namespace ostrel::smtp {
namespace {

using json = nlohmann::json;

// Pins the clock and the MIME boundary generator, so two builds of the same message give identical
// bytes; without this, expected_bytes could not match the delivered copy.
BuildEnv fixed_env() {
  return {[] { return std::chrono::system_clock::time_point(std::chrono::seconds(1709647629)); },
          [] { return std::string("SinkBoundary") + std::string(28, 'z'); }};
}

// Covers to, cc and bcc, a non-ASCII subject and HTML body, a text body whose first line starts
// with a dot, and an attachment, so one byte-for-byte comparison of the stored copy checks all of
// them.
OutgoingMessage message() {
  OutgoingMessage m;
  m.from = "Sender <sender@example.com>";
  m.to = {"to@example.org"};
  m.cc = {"cc@example.org"};
  m.bcc = {"hidden@example.net"};
  m.subject = "Über den Sink";
  m.text = ".dotted line\nsecond\n";
  m.html = "<p>Grüße</p>";
  m.attachments = {{"data.bin", "", std::nullopt, "AAECAwQ=", std::nullopt}};
  return m;
}

// One aiosmtpd sink per security mode, with its own folder of received messages.
struct Sink {
  // Declared before peer so the folder exists before the sink process is started with it as its
  // last argument.
  std::string dir;
  itest::Peer peer;
  Sink(const std::string& mode)
      : dir(make_dir(mode)),
        peer({"/usr/bin/python3", itest::script("smtp_sink.py"), mode,
              itest::peer_dir() + "/server.pem", itest::peer_dir() + "/server.key", dir}) {}
  static std::string make_dir(const std::string& mode) {
    // Shared by every mode and incremented before use, so the first Sink gets suffix 1 and the
    // next Sink of any mode gets 2; no two sinks in one run share a folder.
    static int next = 0;
    std::string d = itest::peer_dir() + "/sink-" + mode + "-" + std::to_string(++next);
    std::filesystem::create_directories(d);
    return d;
  }
  // The default password is the one the sink accepts; tests pass another value to get a 535
  // refusal.
  SmtpConfig config(net::Security sec, std::string password = "s3cret") const {
    return {"localhost", peer.port(), "sender", std::move(password), sec};
  }
};

// An empty or unset OSTREL_IMAP_HOST means no Dovecot, and the test that needs it skips the Sent
// checks.
std::optional<imap::ImapConfig> dovecot() {
  if (itest::env("OSTREL_IMAP_HOST").empty()) return std::nullopt;
  return imap::ImapConfig{itest::env("OSTREL_IMAP_HOST"),
                          static_cast<std::uint16_t>(std::stoi(itest::env("OSTREL_IMAP_SSL_PORT"))),
                          itest::env("OSTREL_IMAP_USER"), itest::env("OSTREL_IMAP_PASSWORD"),
                          net::Security::Ssl};
}

// A transport that cannot be built is returned as the error without any network step; otherwise
// the delivery runs to its result under itest::run with the fixed environment.
Result<SendResult> deliver(const SmtpConfig& c, const OutgoingMessage& m,
                           std::optional<SaveToSent> save = std::nullopt) {
  auto t = smtp_transport(c);
  if (!t) return t.error();
  return itest::run(smtp_deliver(*t, m, save, fixed_env()));
}

std::string expected_bytes() {
  return build_message(message(), fixed_env())->formatted();
}

// The sink writes the n-th received message as n.eml and its envelope as n.json. The envelope
// recipients must list to, cc and bcc in that order, while the .eml must equal the built bytes
// exactly.
void expect_stored(const Sink& sink, int n) {
  std::string base = sink.dir + "/" + std::to_string(n);
  EXPECT_EQ(itest::read_text(base + ".eml"), expected_bytes());
  json env = json::parse(itest::read_text(base + ".json"));
  EXPECT_EQ(env["from"], "sender@example.com");
  EXPECT_EQ(env["to"], json::parse(R"(["to@example.org","cc@example.org","hidden@example.net"])"));
  EXPECT_EQ(env["options"], json::array());
}

TEST(SmtpSink, ImplicitTlsDeliversTheBuiltBytes) {
  Sink sink("ssl");
  auto r = deliver(sink.config(net::Security::Ssl), message());
  ASSERT_TRUE(r) << r.error().text();
  // The sink's queue reply comes back as the message id; with no SaveToSent nothing is appended.
  EXPECT_EQ(r->message_id, "2.0.0 Ok: queued as Q1");
  EXPECT_FALSE(r->imap_appended);
  expect_stored(sink, 1);
}

TEST(SmtpSink, StartTlsDeliversAndTheSentCopyIsTheSameBytesFlaggedSeen) {
  Sink sink("starttls");
  auto imap = dovecot();
  std::optional<SaveToSent> save;
  if (imap) save = SaveToSent{*imap, "Sent"};
  auto r = deliver(sink.config(net::Security::StartTls), message(), save);
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->message_id, "2.0.0 Ok: queued as Q1");
  expect_stored(sink, 1);
  // Skipping only here keeps the SMTP checks above in effect when no IMAP server is configured.
  if (!imap) GTEST_SKIP() << "no Dovecot: Sent copy not checked";

  EXPECT_EQ(r->imap_appended, true);
  // Dovecot's own view of the stored copy (it keeps LF line ends on disk).
  std::string cmd = "doveadm -c '" + itest::env("OSTREL_DOVECOT_CONF") + "' fetch -u '" +
                    itest::env("OSTREL_IMAP_USER") + "' 'flags text' mailbox Sent uid 1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  std::string want = expected_bytes();
  // Erasing the CR of each CRLF leaves the position on the LF, so the next find moves past it; for
  // example "a\r\nb\r\n" becomes "a\nb\n".
  for (std::size_t at = 0; (at = want.find("\r\n", at)) != std::string::npos;) want.erase(at, 1);
  // The first output line carries the flags, so \Seen must appear before the first newline.
  EXPECT_NE(out.substr(0, out.find('\n')).find("\\Seen"), std::string::npos) << out;
  EXPECT_NE(out.find("text:\n" + want), std::string::npos) << out;

  // A Sent folder the server refuses: still delivered, no copy.
  auto refused =
      deliver(sink.config(net::Security::StartTls), message(), SaveToSent{*imap, "No Such Folder"});
  ASSERT_TRUE(refused) << refused.error().text();
  EXPECT_EQ(refused->imap_appended, false);
  // The sink numbers messages per folder, so this second delivery to the same sink is stored as 2.
  expect_stored(sink, 2);
}

TEST(SmtpSink, RefusalsOfTheRealServer) {
  Sink sink("starttls");
  auto bad_password = deliver(sink.config(net::Security::StartTls, "wrong"), message());
  ASSERT_FALSE(bad_password);
  // rfind with position 0 can only match at the start, which makes this a prefix test on the error
  // text.
  EXPECT_EQ(bad_password.error().text().rfind("smtp: send: permanent error (535): ", 0), 0u)
      << bad_password.error().text();

  OutgoingMessage m = message();
  // Replacing cc with an address the sink refuses makes the whole send fail with the 550 reply;
  // the last check below shows nothing was stored for the other recipients.
  m.cc = {"refuse@example.org"};
  auto refused = deliver(sink.config(net::Security::StartTls), m);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "smtp: send: permanent error (550): 5.1.1 Recipient refused");

  // The sink lists AUTH only after STARTTLS: a plain session finds no mechanism.
  auto plain = deliver(sink.config(net::Security::None), message());
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().text(),
            "smtp: send: internal client error: No compatible authentication mechanism was found");
  // None of the three refused attempts left a stored message in the sink's folder.
  EXPECT_FALSE(std::filesystem::exists(sink.dir + "/1.eml"));
}

TEST(SmtpSink, ConnectionTest) {
  Sink sink("starttls");
  // Yields "ok" on success or the error text otherwise, so both outcomes compare as strings.
  auto test = [](const SmtpConfig& c) {
    auto t = smtp_transport(c);
    auto r = itest::run(smtp_test(*t));
    return r ? std::string("ok") : r.error().text();
  };
  EXPECT_EQ(test(sink.config(net::Security::StartTls)), "ok");
  EXPECT_EQ(test(sink.config(net::Security::StartTls, "nope"))
                .rfind("smtp: test: permanent error (535)", 0),
            0u);
  Sink tls("ssl");
  EXPECT_EQ(test(tls.config(net::Security::Ssl)), "ok");
}

}  // namespace
}  // namespace ostrel::smtp

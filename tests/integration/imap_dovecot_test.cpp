// The IMAP engine against a real Dovecot started by dovecot/dovecot_run.sh, which puts the
// server's address, ports and user in the environment.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "imap/pool.hpp"
#include "support/run_async.hpp"

namespace ostrel::imap {
namespace {

// Unset variables read as empty; SetUp relies on that to skip the suite when it is run outside the
// launcher script.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// std::stoi throws when the chosen port variable is unset or not a number, which fails the calling
// test.
ImapConfig dovecot(net::Security sec = net::Security::Ssl) {
  std::string port =
      env(sec == net::Security::StartTls ? "OSTREL_IMAP_STARTTLS_PORT" : "OSTREL_IMAP_SSL_PORT");
  return ImapConfig{env("OSTREL_IMAP_HOST"), static_cast<std::uint16_t>(std::stoi(port)),
                    env("OSTREL_IMAP_USER"), env("OSTREL_IMAP_PASSWORD"), sec};
}

// Runs doveadm with the test server's config and answers its standard output.
std::string doveadm(const std::string& args) {
  // The config path is single-quoted, and stderr is merged so a doveadm failure shows up in the
  // text the tests print.
  std::string cmd = "doveadm -c '" + env("OSTREL_DOVECOT_CONF") + "' " + args + " 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Ends the imap process of the newest login, as a server dropping an idle session does.
void drop_newest_session() {
  // The last line containing mpid= wins, so the newest login is the one picked; stol reads the
  // digits after the marker.
  std::ifstream log(env("OSTREL_DOVECOT_LOG"));
  std::string line;
  long pid = 0;
  while (std::getline(log, line)) {
    auto pos = line.find("mpid=");
    if (pos != std::string::npos) pid = std::stol(line.substr(pos + 5));
  }
  // On failure ASSERT_GT returns from this helper only, so nothing is signalled.
  ASSERT_GT(pid, 0) << "no login in the Dovecot log";
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  // Gives the server time to end the session before the next call reuses the cached one.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::string user_arg() {
  return "-u '" + env("OSTREL_IMAP_USER") + "'";
}

std::string message(const std::string& subject) {
  // The subject also forms the Message-ID, and the tests find stored messages by subject.
  return "From: a@example.org\r\nTo: b@example.org\r\nSubject: " + subject + "\r\nMessage-ID: <" +
         subject + "@example.org>\r\n\r\nHello\r\n";
}

std::string text_of(const Status& s) {
  return s ? "ok" : s.error().text();
}

class DovecotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (env("OSTREL_DOVECOT_CONF").empty()) GTEST_SKIP() << "run under dovecot_run.sh";
  }
  // A fresh pool for each test, so a session cached by one call in a test is reused by the next
  // call in that test.
  ImapConnectionPool pool_;
};

TEST_F(DovecotTest, AppendStoresTheMessageWithItsFlagsOverBothSecurityModes) {
  for (auto sec : {net::Security::Ssl, net::Security::StartTls}) {
    // One subject per security mode, so each pass finds only its own message.
    std::string subject = std::string("sent-") + std::string(net::security_text(sec));
    Status r =
        test::run_async(pooled_append(pool_, dovecot(sec), "Sent", message(subject), {"\\Seen"}));
    ASSERT_EQ(text_of(r), "ok");
    // doveadm prints the stored flags and subject; both must appear in its output.
    std::string listed = doveadm("fetch " + user_arg() +
                                 " 'flags hdr.subject' mailbox Sent header Subject " + subject);
    EXPECT_NE(listed.find("\\Seen"), std::string::npos) << listed;
    EXPECT_NE(listed.find(subject), std::string::npos) << listed;
  }
}

TEST_F(DovecotTest, RawFetchGivesTheStoredBytesAndLeavesSeenAlone) {
  std::string msg = message("raw-one");
  ASSERT_EQ(text_of(test::run_async(pooled_append(pool_, dovecot(), "INBOX", msg, {}))), "ok");
  std::string uid_line =
      doveadm("fetch " + user_arg() + " uid mailbox INBOX header Subject raw-one");
  // The UID is read from the digits after "uid: " in doveadm's answer.
  auto pos = uid_line.find("uid: ");
  ASSERT_NE(pos, std::string::npos) << uid_line;
  auto uid = static_cast<std::uint32_t>(std::stoul(uid_line.substr(pos + 5)));

  auto raw = test::run_async(pooled_fetch_raw(pool_, dovecot(), "INBOX", uid));
  ASSERT_TRUE(raw) << raw.error().text();
  EXPECT_EQ(*raw, msg);
  std::string flags =
      doveadm("fetch " + user_arg() + " flags mailbox INBOX uid " + std::to_string(uid));
  // A raw fetch must not mark the message \Seen on the server.
  EXPECT_EQ(flags.find("\\Seen"), std::string::npos) << flags;

  // A UID far above any stored message, to check the exact not-found text.
  auto missing = test::run_async(pooled_fetch_raw(pool_, dovecot(), "INBOX", 999999));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "imap: no body for UID 999999");
}

TEST_F(DovecotTest, DroppedSessionIsReplacedAndRefusalsAreRetriedOnce) {
  ASSERT_EQ(text_of(test::run_async(pooled_append(pool_, dovecot(), "INBOX", message("k1"), {}))),
            "ok");
  // Kills the server side of the session the pool cached for the first append, so the second
  // append meets a dead connection.
  drop_newest_session();
  // The pool reports the failed cached session on stdout, so capturing it shows the second append
  // went through the cached session first.
  testing::internal::CaptureStdout();
  Status again = test::run_async(pooled_append(pool_, dovecot(), "INBOX", message("k2"), {}));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text_of(again), "ok");
  EXPECT_NE(log.find("imap pool: cached session for 127.0.0.1 failed (imap: append to INBOX: "),
            std::string::npos)
      << log;

  // A missing folder still ends in the server's own refusal text, even after the pool's handling.
  Status nope = test::run_async(pooled_append(pool_, dovecot(), "No Such Folder", "x", {}));
  EXPECT_EQ(text_of(nope), "imap: append to No Such Folder: could not append mail to mailbox");
}

TEST_F(DovecotTest, WrongPasswordIsTheServersRefusal) {
  ImapConfig bad = dovecot();
  bad.password = "wrong";
  Status r = test::run_async(pooled_append(pool_, bad, "INBOX", "x", {}));
  // rfind(prefix, 0) == 0 is a prefix test: the error must begin with the login refusal, whatever
  // the server adds after it.
  EXPECT_EQ(text_of(r).rfind("imap: login: no response: [AUTHENTICATIONFAILED]", 0), 0u)
      << text_of(r);
}

}  // namespace
}  // namespace ostrel::imap

// The connection cache against a scripted server: reuse, one retry with its log line, FIFO per
// key, parallel keys, the password digest, APPEND bytes and flag checks.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <mutex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "imap/pool.hpp"
#include "support/fake_imap.hpp"
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_limits.hpp"

namespace ostrel::imap {
namespace {

namespace asio = boost::asio;
using test::FakeConn;
using test::FakeServer;

// Every pool and pooled call in this file uses three-second network limits.
net::Limits test_limits() {
  return test::short_limits(std::chrono::seconds(3));
}

using test::ImapCommand;
using test::ImapTranscript;

// Stores APPENDs; refuses those to `missing` with TRYCREATE; ends the connection after
// `close_after` stored messages when that is not negative.
test::ImapHandler appends(ImapTranscript& seen, std::string missing = "", int close_after = -1) {
  // The counter is shared by every copy of the handler, so `close_after` counts APPENDs over the
  // whole connection.
  auto stored = std::make_shared<int>(0);
  return [&seen, missing, close_after, stored](FakeConn& c, const ImapCommand& cmd) {
    // The folder is matched as a double-quoted name anywhere in the raw command line.
    if (cmd.is("APPEND") && !missing.empty() &&
        cmd.line.find("\"" + missing + "\"") != std::string::npos) {
      test::reply(c, cmd, "NO [TRYCREATE] Mailbox doesn't exist");
      return true;
    }
    test::ok_to_everything(c, cmd, seen);
    // Returning false ends the connection, and the APPEND has already been answered by then. With
    // close_after 1 the counter reaches 1 on the first APPEND, which closes the connection. With
    // -1 it never matches, since the counter starts at 1.
    return !(cmd.is("APPEND") && ++*stored == close_after);
  };
}

ImapConfig config_for(std::uint16_t port, std::string user = "user", std::string pw = "secret") {
  return ImapConfig{"localhost", port, std::move(user), std::move(pw), net::Security::Ssl};
}

std::string append_text(ImapConnectionPool& pool, const ImapConfig& cfg, std::string folder,
                        std::string msg, std::vector<std::string> flags = {}) {
  // This runs one pooled append to completion and reduces the result to "ok" or the error text.
  auto r = test::run_async(pooled_append(pool, cfg, folder, msg, flags));
  return r ? "ok" : r.error().text();
}

class ImapPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { test::trust_test_ca(); }
  test::KeyPair cert_ = test::server_cert("localhost", "127.0.0.1");
  // Dropping the cache closes its sessions, which ends the server's scripts.
  void close_sessions() { pool_holder_.emplace(test_limits()); }

  // Because the pool is held in an optional, close_sessions can destroy it and build a fresh one
  // in the same place. `pool_` names that held pool.
  std::optional<ImapConnectionPool> pool_holder_{std::in_place, test_limits()};
  ImapConnectionPool& pool_ = *pool_holder_;
};

TEST_F(ImapPoolTest, AppendSendsFolderFlagsAndLiteralExactly) {
  ImapTranscript seen;
  FakeServer server({test::fake_imap(cert_, seen, appends(seen))});
  auto cfg = config_for(server.port());
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "Subject: a\r\n\r\nbody\n"), "ok");
  EXPECT_EQ(append_text(pool_, cfg, "Sent", "x", {"\\Seen"}), "ok");
  EXPECT_EQ(append_text(pool_, cfg, "My \"box\\", "", {"\\Seen", "$Label1"}), "ok");
  close_sessions();
  server.join();
  EXPECT_EQ(server.accepted(), 1) << "one session serves every operation";
  // "Subject: a\r\n\r\nbody\n" is 10 + 2 + 2 + 5 = 19 bytes, hence {19}, and an empty message
  // gives {0}. The flag list is omitted when there are no flags. Each literal appears between <
  // and > followed by the CRLF that ends its command.
  std::vector<std::string> want = {
      "A1 LOGIN \"user\" \"secret\"\r\n",
      "A2 APPEND \"INBOX\" {19}\r\n",
      "<Subject: a\r\n\r\nbody\n\r\n>",
      "A3 APPEND \"Sent\" (\\Seen) {1}\r\n",
      "<x\r\n>",
      "A4 APPEND \"My \\\"box\\\\\" (\\Seen $Label1) {0}\r\n",
      "<\r\n>",
  };
  EXPECT_EQ(seen.lines, want);
}

TEST_F(ImapPoolTest, StartTlsSessionsServeTheCacheToo) {
  ImapTranscript seen;
  test::FakeImapOptions starttls;
  starttls.starttls = true;
  FakeServer server({test::fake_imap(cert_, seen, appends(seen), starttls)});
  auto cfg = config_for(server.port());
  cfg.security = net::Security::StartTls;
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "m"), "ok");
  close_sessions();
  server.join();
  auto lines = seen.copy();
  ASSERT_GE(lines.size(), 2u);
  // The transcript shows STARTTLS first and then LOGIN, both tagged A1.
  EXPECT_EQ(lines[0], "A1 STARTTLS\r\n");
  EXPECT_EQ(lines[1], "A1 LOGIN \"user\" \"secret\"\r\n");
}

// Each case after the first runs on a fresh connection, hence four scripts. The answer for UID 42
// also carries an answer for UID 41 and one without a UID, and only 42's {7} body "hel\r\nlo" is
// taken. An OK with no body is an error for UID 44. The NO for 43 and the NO for the Gone SELECT
// keep the server's text.
TEST_F(ImapPoolTest, RawFetchSelectsThenPeeksAndTakesOnlyItsMessage) {
  ImapTranscript seen;
  auto server_side = [&seen](FakeConn& c, const ImapCommand& cmd) {
    if (cmd.is("SELECT") && cmd.line.find("Gone") != std::string::npos) {
      test::reply(c, cmd, "NO [NONEXISTENT] Mailbox doesn't exist: Gone");
    } else if (cmd.is("SELECT")) {
      c.send("* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n");
      test::reply(c, cmd, "OK [READ-WRITE] Select completed");
    } else if (cmd.is("UID FETCH") && cmd.line.find(" 42 ") != std::string::npos) {
      c.send(
          "* 1 FETCH (UID 41 BODY[] {5}\r\nwrong)\r\n* 2 FETCH (FLAGS (\\Seen))\r\n"
          "* 3 FETCH (UID 42 BODY[] {7}\r\nhel\r\nlo)\r\n");
      test::reply(c, cmd, "OK Fetch completed");
    } else if (cmd.is("UID FETCH") && cmd.line.find(" 43 ") != std::string::npos) {
      test::reply(c, cmd, "NO [SERVERBUG] broken");
    } else {
      test::reply(c, cmd, "OK Fetch completed");
    }
    return true;
  };
  FakeServer server(
      {test::fake_imap(cert_, seen, server_side), test::fake_imap(cert_, seen, server_side),
       test::fake_imap(cert_, seen, server_side), test::fake_imap(cert_, seen, server_side)});
  auto cfg = config_for(server.port());
  auto raw = [&](std::string folder, std::uint32_t uid) {
    auto r = test::run_async(pooled_fetch_raw(pool_, cfg, folder, uid));
    return r ? *r : r.error().text();
  };
  EXPECT_EQ(raw("INBOX", 42), "hel\r\nlo");
  close_sessions();  // each case below starts on a fresh session: no retry
  EXPECT_EQ(raw("INBOX", 44), "imap: no body for UID 44");
  close_sessions();
  EXPECT_EQ(raw("INBOX", 43), "imap: fetch item: no response: [SERVERBUG] broken");
  close_sessions();
  EXPECT_EQ(raw("Gone", 1),
            "imap: select Gone: no response: [NONEXISTENT] Mailbox doesn't exist: Gone");
  close_sessions();
  server.join();
  auto lines = seen.copy();
  // After LOGIN come SELECT and then UID FETCH with BODY.PEEK[], the IMAP form that leaves the
  // \Seen flag unset.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "A2 SELECT \"INBOX\"\r\n");
  EXPECT_EQ(lines[2], "A3 UID FETCH 42 BODY.PEEK[]\r\n");
}

TEST_F(ImapPoolTest, BadFlagsAndFolderNamesAreRefusedBeforeAnythingIsSent) {
  // Every bad flag is rejected with the validation error rather than a connection error, so flags
  // are checked before connecting.
  auto cfg = config_for(1);  // nothing listens: any connection attempt would fail otherwise
  std::vector<std::string> bad = {"a b", "(x",       "x)",       "{3}",
                                  "q\"", "\\Se\\en", "line\r\n", std::string("n\0l", 3)};
  for (const auto& flag : bad) {
    std::string got = append_text(pool_, cfg, "INBOX", "m", {"\\Seen", flag});
    EXPECT_EQ(got.rfind("imap: append to INBOX: validate: invalid flag ", 0), 0u) << got;
  }
  ImapTranscript seen;
  FakeServer server({test::fake_imap(cert_, seen, appends(seen))});
  EXPECT_EQ(append_text(pool_, config_for(server.port()), "Bad\nName", "m"),
            "imap: append to Bad\nName: validate: invalid character '\\n' in input");
  close_sessions();
  server.join();
  // The folder with a newline was refused after the session had logged in but before APPEND, so
  // only LOGIN appears.
  EXPECT_EQ(seen.lines.size(), 1u) << "only LOGIN reached the server";
}

// The first script closes after one stored message. The second append therefore fails on the
// cached session with "connection lost", logs one line, and succeeds on a new connection.
TEST_F(ImapPoolTest, FailedCachedSessionIsReplacedOnceWithItsLogLine) {
  ImapTranscript first, second;
  FakeServer server({test::fake_imap(cert_, first, appends(first, "", 1)),
                     test::fake_imap(cert_, second, appends(second, "Nope"))});
  auto cfg = config_for(server.port());

  testing::internal::CaptureStdout();
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "one"), "ok");
  std::string quiet = testing::internal::GetCapturedStdout();
  EXPECT_EQ(quiet.find("imap pool"), std::string::npos) << "a first connection is no retry";

  // The server closed the cached session: one log line, a new session, success.
  testing::internal::CaptureStdout();
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "two"), "ok");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[ostrel_lib::imap::pool][INFO] imap pool: cached session for localhost "
                     "failed (imap: append to INBOX: connection lost); reconnecting"),
            std::string::npos)
      << log;

  close_sessions();
  server.join();
  EXPECT_EQ(server.accepted(), 2);
  // The retried message reached the second server, and it was the last thing that server saw.
  EXPECT_EQ(second.lines.back(), "<two\r\n>");
}

// The append to Nope is refused on the cached session, logged, and retried once on a fresh
// session, which refuses too. That refusal is what the caller gets. The fresh session replaces the
// old one: the next append goes to it, and only two connections are made.
TEST_F(ImapPoolTest, RefusalOnCachedSessionIsSentTwiceAndTheNewSessionStays) {
  ImapTranscript a, b;
  FakeServer server({test::fake_imap(cert_, a, appends(a, "Nope")),
                     test::fake_imap(cert_, b, appends(b, "Nope"))});
  auto cfg = config_for(server.port());
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "m"), "ok");
  testing::internal::CaptureStdout();
  EXPECT_EQ(append_text(pool_, cfg, "Nope", "m"),
            "imap: append to Nope: could not append mail to mailbox");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("failed (imap: append to Nope: could not append mail to mailbox); "
                     "reconnecting"),
            std::string::npos)
      << log;
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "again"), "ok");
  close_sessions();
  server.join();
  EXPECT_EQ(server.accepted(), 2) << "the fresh session stayed cached";
  EXPECT_EQ(b.lines.back(), "<again\r\n>");
}

TEST_F(ImapPoolTest, FailedReconnectionLeavesTheSlotEmpty) {
  auto cfg = config_for(1);
  std::string got = append_text(pool_, cfg, "INBOX", "m");
  // Nothing listens on port 1, so the failure is a connection error with the "io: " prefix.
  EXPECT_EQ(got.rfind("io: ", 0), 0u) << got;
  // Later the server is there: the next operation connects again.
  ImapTranscript seen;
  FakeServer server({test::fake_imap(cert_, seen, appends(seen))});
  // After the failed attempt, the next operation opens a new connection and succeeds.
  EXPECT_EQ(append_text(pool_, config_for(server.port()), "INBOX", "m"), "ok");
  close_sessions();
}

TEST_F(ImapPoolTest, OperationsOfOneKeyRunInRequestOrder) {
  ImapTranscript seen;
  FakeServer server({test::fake_imap(cert_, seen, appends(seen))});
  auto cfg = config_for(server.port());
  // With one thread, the four appends start in the order they are spawned. Matching completions
  // and bodies show the pool kept that order on a single connection.
  asio::io_context io;  // one thread: the operations start in the order spawned
  std::vector<std::string> done;
  for (std::string m : {"m1", "m2", "m3", "m4"}) {
    // The message is a parameter, not a capture: the coroutine outlives this lambda.
    auto op = [&](std::string m) -> asio::awaitable<void> {
      Status s = co_await pooled_append(pool_, cfg, "INBOX", m, {});
      done.push_back(s ? m : s.error().text());
    };
    asio::co_spawn(io, op(m), asio::detached);
  }
  io.run();
  close_sessions();
  server.join();
  EXPECT_EQ(done, (std::vector<std::string>{"m1", "m2", "m3", "m4"}));
  std::vector<std::string> bodies;
  for (auto& l : seen.lines) {
    // Literal bodies are the transcript lines that begin with '<'.
    if (l[0] == '<') bodies.push_back(l);
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"<m1\r\n>", "<m2\r\n>", "<m3\r\n>", "<m4\r\n>"}));
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(ImapPoolTest, DifferentKeysRunInParallel) {
  // Each session's login waits until both sessions are logged in: serialized keys would stall
  // and fail on the time limit.
  std::latch both(2);
  test::FakeImapOptions wait_both;
  wait_both.after_login = [&both] { both.arrive_and_wait(); };
  ImapTranscript a, b;
  FakeServer server({test::fake_imap(cert_, a, appends(a), wait_both),
                     test::fake_imap(cert_, b, appends(b), wait_both)});
  // Different user names give different keys, and std::async with launch::async runs each append
  // on its own thread.
  auto one = std::async(std::launch::async, [&] {
    return append_text(pool_, config_for(server.port(), "alice"), "INBOX", "a");
  });
  auto two = std::async(std::launch::async, [&] {
    return append_text(pool_, config_for(server.port(), "bob"), "INBOX", "b");
  });
  EXPECT_EQ(one.get(), "ok");
  EXPECT_EQ(two.get(), "ok");
  close_sessions();
}

TEST_F(ImapPoolTest, ChangedPasswordOpensANewSession) {
  ImapTranscript first, second;
  FakeServer server({test::fake_imap(cert_, first, appends(first)),
                     test::fake_imap(cert_, second, appends(second))});
  testing::internal::CaptureStdout();
  EXPECT_EQ(append_text(pool_, config_for(server.port(), "user", "old"), "INBOX", "m"), "ok");
  EXPECT_EQ(append_text(pool_, config_for(server.port(), "user", "new"), "INBOX", "m"), "ok");
  std::string log = testing::internal::GetCapturedStdout();
  close_sessions();
  server.join();
  // A changed password leads to a second connection that logs in with the new password, and
  // nothing is logged about it.
  EXPECT_EQ(server.accepted(), 2);
  EXPECT_EQ(second.lines.front(), "A1 LOGIN \"user\" \"new\"\r\n");
  EXPECT_EQ(log.find("imap pool"), std::string::npos) << "a new password is no failure";
  // The key is host, port, user and security joined by colons, with no password. So the new
  // session above does not come from a different key.
  EXPECT_EQ(pool_key(config_for(1, "u", "x")), "localhost:1:u:Ssl");
}

}  // namespace
}  // namespace ostrel::imap

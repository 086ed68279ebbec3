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
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_limits.hpp"

namespace ostrel::imap {
namespace {

namespace asio = boost::asio;
using test::FakeConn;
using test::FakeServer;

net::Limits test_limits() {
  return test::short_limits(std::chrono::seconds(3));
}

std::string tag_of(const std::string& line) {
  return line.substr(0, line.find(' '));
}

// What one scripted connection saw.
struct Seen {
  std::mutex mu;
  std::vector<std::string> lines;  // command lines, message bytes as "<bytes>"
  void add(std::string s) {
    std::lock_guard g(mu);
    lines.push_back(std::move(s));
  }
};

struct ServerRules {
  int appends_before_close = -1;      // close the connection after this many APPENDs
  std::string missing_folder;         // APPEND to this folder is refused with TRYCREATE
  std::function<void()> after_login;  // runs once LOGIN was answered
};

ServerRules close_after(int appends) {
  ServerRules r;
  r.appends_before_close = appends;
  return r;
}
ServerRules missing(std::string folder) {
  ServerRules r;
  r.missing_folder = std::move(folder);
  return r;
}
ServerRules on_login(std::function<void()> fn) {
  ServerRules r;
  r.after_login = std::move(fn);
  return r;
}

FakeServer::Script imap_server(const test::KeyPair& cert, Seen& seen, ServerRules rules = {}) {
  return [&cert, &seen, rules](FakeConn& c) {
    if (!c.start_tls(cert)) return;
    std::string login = c.read_line();
    seen.add(login);
    c.send("* OK ready\r\n" + tag_of(login) + " OK logged in\r\n");
    if (rules.after_login) rules.after_login();
    int appends = 0;
    for (;;) {
      if (appends == rules.appends_before_close) return;
      std::string line = c.read_line();
      if (line.empty()) return;
      seen.add(line);
      std::string tag = tag_of(line);
      if (line.find(" APPEND ") == std::string::npos) {
        c.send(tag + " OK done\r\n");
        continue;
      }
      if (!rules.missing_folder.empty() &&
          line.find("\"" + rules.missing_folder + "\"") != std::string::npos) {
        c.send(tag + " NO [TRYCREATE] Mailbox doesn't exist\r\n");
        continue;
      }
      auto open = line.rfind('{');
      std::size_t n = std::stoul(line.substr(open + 1));
      c.send("+ OK\r\n");
      seen.add("<" + c.read_exact(n + 2) + ">");
      c.send(tag + " OK [APPENDUID 1 " + std::to_string(++appends) + "] Append completed\r\n");
    }
  };
}

ImapConfig config_for(std::uint16_t port, std::string user = "user", std::string pw = "secret") {
  return ImapConfig{"localhost", port, std::move(user), std::move(pw), net::Security::Ssl};
}

std::string append_text(ImapConnectionPool& pool, const ImapConfig& cfg, std::string folder,
                        std::string msg, std::vector<std::string> flags = {}) {
  auto r = test::run_async(pooled_append(pool, cfg, folder, msg, flags));
  return r ? "ok" : r.error().text();
}

class ImapPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { test::trust_test_ca(); }
  test::KeyPair cert_ = test::server_cert("localhost", "127.0.0.1");
  // Dropping the cache closes its sessions, which ends the server's scripts.
  void close_sessions() { pool_holder_.emplace(test_limits()); }

  std::optional<ImapConnectionPool> pool_holder_{std::in_place, test_limits()};
  ImapConnectionPool& pool_ = *pool_holder_;
};

TEST_F(ImapPoolTest, AppendSendsFolderFlagsAndLiteralExactly) {
  Seen seen;
  FakeServer server({imap_server(cert_, seen)});
  auto cfg = config_for(server.port());
  EXPECT_EQ(append_text(pool_, cfg, "INBOX", "Subject: a\r\n\r\nbody\n"), "ok");
  EXPECT_EQ(append_text(pool_, cfg, "Sent", "x", {"\\Seen"}), "ok");
  EXPECT_EQ(append_text(pool_, cfg, "My \"box\\", "", {"\\Seen", "$Label1"}), "ok");
  close_sessions();
  server.join();
  EXPECT_EQ(server.accepted(), 1) << "one session serves every operation";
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

TEST_F(ImapPoolTest, BadFlagsAndFolderNamesAreRefusedBeforeAnythingIsSent) {
  auto cfg = config_for(1);  // nothing listens: any connection attempt would fail otherwise
  std::vector<std::string> bad = {"a b", "(x",       "x)",       "{3}",
                                  "q\"", "\\Se\\en", "line\r\n", std::string("n\0l", 3)};
  for (const auto& flag : bad) {
    std::string got = append_text(pool_, cfg, "INBOX", "m", {"\\Seen", flag});
    EXPECT_EQ(got.rfind("imap: append to INBOX: validate: invalid flag ", 0), 0u) << got;
  }
  Seen seen;
  FakeServer server({imap_server(cert_, seen)});
  EXPECT_EQ(append_text(pool_, config_for(server.port()), "Bad\nName", "m"),
            "imap: append to Bad\nName: validate: invalid character '\\n' in input");
  close_sessions();
  server.join();
  EXPECT_EQ(seen.lines.size(), 1u) << "only LOGIN reached the server";
}

TEST_F(ImapPoolTest, FailedCachedSessionIsReplacedOnceWithItsLogLine) {
  Seen first, second;
  FakeServer server(
      {imap_server(cert_, first, close_after(1)), imap_server(cert_, second, missing("Nope"))});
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
  EXPECT_EQ(second.lines.back(), "<two\r\n>");
}

TEST_F(ImapPoolTest, RefusalOnCachedSessionIsSentTwiceAndTheNewSessionStays) {
  Seen a, b;
  FakeServer server(
      {imap_server(cert_, a, missing("Nope")), imap_server(cert_, b, missing("Nope"))});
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
  EXPECT_EQ(got.rfind("io: ", 0), 0u) << got;
  // Later the server is there: the next operation connects again.
  Seen seen;
  FakeServer server({imap_server(cert_, seen)});
  EXPECT_EQ(append_text(pool_, config_for(server.port()), "INBOX", "m"), "ok");
  close_sessions();
}

TEST_F(ImapPoolTest, OperationsOfOneKeyRunInRequestOrder) {
  Seen seen;
  FakeServer server({imap_server(cert_, seen)});
  auto cfg = config_for(server.port());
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
    if (l[0] == '<') bodies.push_back(l);
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"<m1\r\n>", "<m2\r\n>", "<m3\r\n>", "<m4\r\n>"}));
  EXPECT_EQ(server.accepted(), 1);
}

TEST_F(ImapPoolTest, DifferentKeysRunInParallel) {
  // Each session's login waits until both sessions are logged in: serialized keys would stall
  // and fail on the time limit.
  std::latch both(2);
  auto wait_both = [&both] { both.arrive_and_wait(); };
  Seen a, b;
  FakeServer server(
      {imap_server(cert_, a, on_login(wait_both)), imap_server(cert_, b, on_login(wait_both))});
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
  Seen first, second;
  FakeServer server({imap_server(cert_, first), imap_server(cert_, second)});
  testing::internal::CaptureStdout();
  EXPECT_EQ(append_text(pool_, config_for(server.port(), "user", "old"), "INBOX", "m"), "ok");
  EXPECT_EQ(append_text(pool_, config_for(server.port(), "user", "new"), "INBOX", "m"), "ok");
  std::string log = testing::internal::GetCapturedStdout();
  close_sessions();
  server.join();
  EXPECT_EQ(server.accepted(), 2);
  EXPECT_EQ(second.lines.front(), "A1 LOGIN \"user\" \"new\"\r\n");
  EXPECT_EQ(log.find("imap pool"), std::string::npos) << "a new password is no failure";
  EXPECT_EQ(pool_key(config_for(1, "u", "x")), "localhost:1:u:Ssl");
}

}  // namespace
}  // namespace ostrel::imap

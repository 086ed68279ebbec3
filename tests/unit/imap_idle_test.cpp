// IDLE watchers: the registry's rules, and the watcher's cycle against a scripted server.
#include <gtest/gtest.h>

#include <thread>

#include "imap/idle_watcher.hpp"
#include "support/scripted_imap.hpp"

namespace ostrel::imap {
namespace {

using namespace std::chrono_literals;
using test::FakeServer;
using test::ImapLog;
using test::ok;
using Strings = std::vector<std::string>;

// Polls `done` until it holds or five seconds pass.
bool eventually(const std::function<bool()>& done) {
  // The deadline is fixed once before the loop, so a slow `done` cannot push the wait much past
  // five seconds.
  auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last check after the deadline, so a condition that became true during the final sleep
  // still counts as success.
  return done();
}

// Two replaces on one key raise the first watcher's signal and leave the second running. The stale
// first watcher then reports itself finished, and the registry must keep its successor.
TEST(ImapIdleManager, ReplaceStopAndFinishKeepTheSuccessor) {
  IdleManager m;
  auto first = m.replace("12:INBOX");
  auto second = m.replace("12:INBOX");
  EXPECT_TRUE(first->raised());
  EXPECT_FALSE(second->raised());
  m.finished("12:INBOX", first);  // the first watcher ends after its successor started
  // Finishing with a watcher that is no longer the current one for its key leaves the entry in
  // place, so the count stays at one.
  EXPECT_EQ(m.size(), 1u);
  m.stop("12:Other");  // no watcher: nothing happens
  EXPECT_EQ(m.size(), 1u);
  // Stopping the key raises the current watcher's signal and removes its entry, as the next two
  // checks show.
  m.stop("12:INBOX");
  EXPECT_TRUE(second->raised());
  EXPECT_EQ(m.size(), 0u);
  // The key is the account id, a colon, then the folder as given. The id -3 and the folder "a:b"
  // give "-3:a:b", with the folder's own colon kept.
  EXPECT_EQ(watcher_key(-3, "a:b"), "-3:a:b");
  EXPECT_EQ(duration_text(30s), "30s");
  // A wait that begins after the raise ends at once.
  test::run_async([](std::shared_ptr<IdleStopSignal> s) -> boost::asio::awaitable<int> {
    // This wait must complete even though the raise happened earlier; otherwise the test would
    // hang here.
    co_await s->wait();
    co_return 0;
  }(second));
}

// Answers IDLE with `on_idle`, DONE and LOGOUT as a server does.
test::ImapReply idle_server(std::string on_idle) {
  // The tag is kept across calls because DONE carries no tag of its own, and its OK must be tagged
  // with the IDLE it ends.
  auto idle_tag = std::make_shared<std::string>();
  return [=](const std::string& tag, const std::string& cmd) -> std::string {
    if (cmd == "IDLE") {
      *idle_tag = tag;
      return on_idle;
    }
    if (cmd == "DONE") return ok(*idle_tag, "idle done");
    if (cmd == "LOGOUT") return "* BYE bye\r\n" + ok(tag);
    // Every SELECT reports 3 messages, so a watcher that compares counts sees no change from
    // SELECT alone.
    if (cmd.rfind("SELECT", 0) == 0) return "* 3 EXISTS\r\n" + ok(tag);
    return ok(tag);
  };
}

// Each test runs one watcher for account 12 and folder INBOX against a FakeServer. The fixture
// records each event payload as its JSON text.
class ImapIdleTest : public ::testing::Test {
 protected:
  void SetUp() override { test::trust_test_ca(); }

  FakeServer::Script script(std::string on_idle, std::shared_ptr<ImapLog> log) {
    return test::imap_script(idle_server(std::move(on_idle)), std::move(log), cert_);
  }

  // The callback can run on the runtime's thread while the test thread reads events, so it appends
  // under `mu_`.
  void start(std::uint16_t port, IdleTimings timings = fast()) {
    IdleWatch watch{ImapConfig{"localhost", port, "u", "p", net::Security::Ssl}, 12, "INBOX"};
    start_idle_watcher(
        manager_, test::test_runtime().get_executor(), watch,
        [this](const nlohmann::json& p) {
          std::lock_guard g(mu_);
          events_.push_back(p.dump());
        },
        timings);
  }
  // These short timings let each cycle end well inside the five-second window of `eventually`: a
  // 5s IDLE wait, a 200ms backoff and 3s network limits.
  static IdleTimings fast() {
    IdleTimings t;
    t.wait = 5s;
    t.backoff = 200ms;
    t.limits = test::short_limits(3s);
    return t;
  }
  // Returns a copy taken under the lock, so assertions never read the vector while the callback is
  // appending to it.
  Strings events() {
    std::lock_guard g(mu_);
    return events_;
  }
  // Uses the same key that account 12 and folder INBOX give through watcher_key, so it stops the
  // watcher that `start` began.
  void stop() { manager_->stop("12:INBOX"); }

  test::KeyPair cert_ = test::server_cert("localhost", "127.0.0.1");
  std::shared_ptr<IdleManager> manager_ = std::make_shared<IdleManager>();
  std::mutex mu_;
  Strings events_;
};

// The first script reports new mail during IDLE, and that gives exactly one event. The test then
// waits until the second connection has sent LOGIN, SELECT and IDLE, which shows the event did not
// end the watcher.
TEST_F(ImapIdleTest, NewDataAnnouncesOnceThenANewCycleThatAStopEnds) {
  auto first = std::make_shared<ImapLog>(), second = std::make_shared<ImapLog>();
  FakeServer server({script("+ idling\r\n* 4 EXISTS\r\n", first), script("+ idling\r\n", second)});
  start(server.port());
  ASSERT_TRUE(eventually([&] { return second->all().size() >= 3; }));  // LOGIN, SELECT, IDLE
  EXPECT_EQ(events(), Strings{R"({"accountId":12,"folder":"INBOX"})"});
  stop();
  ASSERT_TRUE(eventually([&] { return manager_->size() == 0; }));
  server.join();
  // Both connections must show the full sequence up to DONE and LOGOUT. The first cycle leaves
  // IDLE properly after announcing, and the second does so when stopped.
  Strings cycle{"LOGIN \"u\" \"p\"", "SELECT \"INBOX\"", "IDLE", "DONE", "LOGOUT"};
  EXPECT_EQ(first->all(), cycle);
  EXPECT_EQ(second->all(), cycle);
  EXPECT_EQ(events().size(), 1u);
}

// An untagged OK and a continuation line during IDLE are keep-alives, not new data, so neither may
// produce an event.
TEST_F(ImapIdleTest, KeepAlivesAndAQuietTimeoutAnnounceNothing) {
  auto first = std::make_shared<ImapLog>(), second = std::make_shared<ImapLog>();
  FakeServer server({script("+ idling\r\n* OK still here\r\n+ still\r\n", first),
                     script("+ idling\r\n", second)});
  IdleTimings t = fast();
  t.wait = 300ms;  // the first cycle ends quietly, the second is stopped
  start(server.port(), t);
  ASSERT_TRUE(eventually([&] { return second->all().size() >= 3; }));
  stop();
  ASSERT_TRUE(eventually([&] { return manager_->size() == 0; }));
  server.join();
  EXPECT_TRUE(events().empty());
  // Even when the wait simply runs out, the first cycle still ends with LOGOUT.
  EXPECT_EQ(first->all().back(), "LOGOUT");
}

// Both scripts refuse IDLE with BAD. After the first refusal the watcher starts a ten-second
// back-off, and the stop must cut that back-off short.
TEST_F(ImapIdleTest, RefusedIdleBacksOffAndAStopEndsTheBackOff) {
  auto first = std::make_shared<ImapLog>(), second = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
                         [](const std::string& tag, const std::string& cmd) -> std::string {
                           if (cmd == "IDLE") return tag + " BAD unknown command\r\n";
                           return ok(tag);
                         },
                         first, cert_),
                     test::imap_script(
                         [](const std::string& tag, const std::string& cmd) -> std::string {
                           if (cmd == "IDLE") return tag + " BAD unknown command\r\n";
                           return ok(tag);
                         },
                         second, cert_)});
  IdleTimings t = fast();
  t.backoff = 10s;
  start(server.port(), t);
  // Three commands means LOGIN, SELECT and the refused IDLE have all reached the first server.
  ASSERT_TRUE(eventually([&] { return first->all().size() >= 3; }));
  auto stopped = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(50ms);
  stop();
  ASSERT_TRUE(eventually([&] { return manager_->size() == 0; }));
  // The stop ends the watcher well under the 10s back-off, so it did not wait the back-off out.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
  // Only one connection was accepted, so the watcher never reached the second script by
  // reconnecting during the back-off.
  EXPECT_EQ(server.accepted(), 1);
  EXPECT_TRUE(events().empty());
}

// The server says BYE inside IDLE, and its answer to DONE is the text "close". The test expects
// the cycle to end with no event, since a BYE is not new mail.
TEST_F(ImapIdleTest, ByeDuringIdleFailsAtDoneWithoutAnEvent) {
  auto first = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string& cmd) -> std::string {
        if (cmd == "IDLE") return "+ idling\r\n* BYE shutting down\r\n";
        if (cmd == "DONE") return "close";
        return ok(tag);
      },
      first, cert_)});
  start(server.port());
  // The watcher has reached the step where it leaves IDLE once DONE is the last command logged.
  ASSERT_TRUE(eventually([&] {
    auto c = first->all();
    return !c.empty() && c.back() == "DONE";
  }));
  // This gives the failed DONE time to be handled before the stop arrives.
  std::this_thread::sleep_for(100ms);
  stop();
  ASSERT_TRUE(eventually([&] { return manager_->size() == 0; }));
  server.join();
  EXPECT_TRUE(events().empty());
}

// The stop comes right after start, before any command has been sent. The entry is gone at once,
// but the watcher still runs all five commands, LOGIN through LOGOUT.
TEST_F(ImapIdleTest, StopWhileConnectingStillLeavesIdleCleanly) {
  auto first = std::make_shared<ImapLog>();
  FakeServer server({script("+ idling\r\n", first)});
  start(server.port());
  stop();
  // This is checked without `eventually`, because stop removes the entry before it returns.
  EXPECT_EQ(manager_->size(), 0u);
  ASSERT_TRUE(eventually([&] { return first->all().size() == 5; }));
  server.join();
  EXPECT_EQ(first->all(),
            (Strings{"LOGIN \"u\" \"p\"", "SELECT \"INBOX\"", "IDLE", "DONE", "LOGOUT"}));
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace ostrel::imap

// The SQL bridge on a real store file: what the page may load, how values bind, the answers and
// error texts, and that statements run in the order they arrive.
#include <gtest/gtest.h>

#include <future>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "lib/app_state.hpp"
#include "shell/bridge.hpp"
#include "store/sql_bridge.hpp"
#include "store_test_support.hpp"

namespace ostrel::store {
namespace {

namespace net = boost::asio;
using json = nlohmann::json;
using testing::TempDir;

// Each test gets its own temp directory, and the members must stay in this order: make_bridge
// reads url, so url has to be initialized before bridge.
struct BridgeFixture : ::testing::Test {
  TempDir dir;
  std::string url = "sqlite:" + (dir.path / "ostrel.db").string();
  std::unique_ptr<SqlBridge> bridge = make_bridge();

  // Registers two migrations for url. Migration 1 inserts exactly one row into opened, so counting
  // that table's rows shows how many times migration 1 has run on the file.
  std::unique_ptr<SqlBridge> make_bridge() {
    auto b = std::make_unique<SqlBridge>();
    b->add_migrations(url,
                      {{1, "counter", "CREATE TABLE opened (n); INSERT INTO opened VALUES (1);"},
                       {2, "things", "CREATE TABLE t (a, b, c, d);"}});
    return b;
  }

  // Turns the bridge's callback API into a blocking call. get() waits until the callback fires,
  // and that callback may fire on another thread. If start never calls it, the test hangs. A
  // second call would throw from set_value.
  template <class Start>
  static SqlResult<json> wait(Start start) {
    std::promise<SqlResult<json>> p;
    start([&p](SqlResult<json> r) { p.set_value(std::move(r)); });
    return p.get_future().get();
  }
  // Captures by reference, which is safe because wait does not return until the callback has
  // delivered its result.
  SqlResult<json> load(const std::string& u) {
    return wait([&](SqlBridge::Done d) { bridge->load(u, std::move(d)); });
  }
  // values is moved into the bridge. It defaults to an empty array, so every $N parameter in q is
  // left unbound.
  SqlResult<json> exec(const std::string& q, json values = json::array()) {
    return wait(
        [&](SqlBridge::Done d) { bridge->execute(url, q, std::move(values), std::move(d)); });
  }
  SqlResult<json> sel(const std::string& q, json values = json::array()) {
    return wait(
        [&](SqlBridge::Done d) { bridge->select(url, q, std::move(values), std::move(d)); });
  }
};

// A first load creates the file and runs both migrations. A reload, and a load after a new bridge
// is built on the same file, must both succeed without running them again.
TEST_F(BridgeFixture, LoadAppliesMigrationsOnceAndAnswersTheUrl) {
  auto first = load(url);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, url);
  EXPECT_TRUE(std::filesystem::exists(dir.path / "ostrel.db"));
  EXPECT_TRUE(load(url));  // a second load in the same run only hands the handle back

  bridge = make_bridge();  // a restart
  ASSERT_TRUE(load(url));
  // A count of 1 means the INSERT in migration 1 ran once across both bridges, not once per
  // bridge.
  EXPECT_EQ(*sel("SELECT count(*) AS n FROM opened"), json::parse(R"([{"n":1}])"));
}

// Another file, the same file with a query string, an in-memory store and an empty string are all
// refused with one message that quotes the refused URL.
TEST_F(BridgeFixture, OnlyTheRegisteredUrlLoads) {
  for (const std::string& other : {"sqlite:" + (dir.path / "other.db").string(), url + "?mode=rwc",
                                   std::string("sqlite::memory:"), std::string("")}) {
    auto r = load(other);
    ASSERT_FALSE(r) << other;
    EXPECT_EQ(r.error(), "load refused: " + other + " is not the application's database");
  }
  // The refused load of other.db must not have created that file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "other.db"));
}

// Statements fail before the first load and after close, with the same message. A fresh load makes
// the store usable again.
TEST_F(BridgeFixture, StatementsNeedALoadedStore) {
  auto r = exec("SELECT 1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "database " + url + " is not loaded");
  ASSERT_TRUE(load(url));
  ASSERT_TRUE(wait([&](SqlBridge::Done d) { bridge->close(url, std::move(d)); }));
  auto after = sel("SELECT 1");
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "database " + url + " is not loaded");
  ASSERT_TRUE(load(url));
  EXPECT_TRUE(sel("SELECT 1"));
}

// $N binds the N-th value wherever it appears in the text. Row 1 stores true as 1, the array as
// its JSON text, null as NULL and 2.5 as a real, so d=2.5, a=1, b holds the JSON text and c=NULL.
TEST_F(BridgeFixture, NumberedParametersBindByNameAndValuesByKind) {
  ASSERT_TRUE(load(url));
  auto ins = exec("INSERT INTO t (d, a, b, c) VALUES ($4, $1, $2, $3)",
                  json::array({true, json::array({"Seen", "Flagged"}), nullptr, 2.5}));
  ASSERT_TRUE(ins) << ins.error();
  EXPECT_EQ(*ins, json::parse(R"({"rowsAffected":1,"lastInsertId":1})"));
  // $1 appears twice and binds "x" both times, so b = 'x' || 'y' = 'xy'.
  ASSERT_TRUE(exec("INSERT INTO t (a, b) VALUES ($1, $1 || $2)", json::array({"x", "y"})));
  ASSERT_TRUE(exec("INSERT INTO t (a, b) VALUES ($1, $3)", json::array({false})));  // $3 absent

  // rowid >= 1 matches all three rows. ta reports that true and false were stored as integers, not
  // as text.
  auto got = sel("SELECT a, b, c, d, typeof(a) AS ta FROM t WHERE rowid >= $1 ORDER BY rowid",
                 json::array({1}));
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(*got, json::parse(R"([
    {"a":1,"b":"[\"Seen\",\"Flagged\"]","c":null,"d":2.5,"ta":"integer"},
    {"a":"x","b":"xy","c":null,"d":null,"ta":"text"},
    {"a":0,"b":null,"c":null,"d":null,"ta":"integer"}])"));
  // Blobs come back as arrays of byte values. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold exactly, so the matching value shows integers are not routed through floating point. The
  // non-ASCII text must also round-trip unchanged.
  auto blob = sel("SELECT x'00ff' AS b, 9007199254740993 AS big, 'é' AS e");
  EXPECT_EQ(*blob, json::parse(R"([{"b":[0,255],"big":9007199254740993,"e":"é"}])"));
}

// Each updated row of t fires the trigger, which inserts two log rows. rowsAffected must therefore
// count only the rows of t itself.
TEST_F(BridgeFixture, RowsAffectedCountsTheStatementNotItsTriggers) {
  ASSERT_TRUE(load(url));
  ASSERT_TRUE(
      exec("CREATE TABLE log (x); CREATE TRIGGER tl AFTER UPDATE ON t BEGIN "
           "INSERT INTO log VALUES (1); INSERT INTO log VALUES (2); END;"));
  ASSERT_TRUE(exec("INSERT INTO t (a) VALUES (1), (2), (3)"));
  // a takes the values 1, 2 and 3, so a < 3 matches 2 rows. The trigger adds 4 log rows, and those
  // must not be counted.
  EXPECT_EQ((*exec("UPDATE t SET b = 1 WHERE a < 3"))["rowsAffected"], 2);
  EXPECT_EQ((*exec("UPDATE t SET b = 1 WHERE a > 9"))["rowsAffected"], 0);
  // A DDL statement changes no rows and reports 0.
  EXPECT_EQ((*exec("CREATE TABLE u (x)"))["rowsAffected"], 0);
}

// ATTACH, DETACH and load_extension are refused with fixed texts. Other failures pass SQLite's own
// message through, and named parameters are rejected because only $N is bound.
TEST_F(BridgeFixture, RefusesOtherFilesAndExtensionsAndReportsSqliteErrors) {
  ASSERT_TRUE(load(url));
  std::string other = (dir.path / "other.db").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ATTACH DATABASE '" + other + "' AS o", "not authorized: ATTACH and DETACH are refused"},
      {"DETACH DATABASE main", "not authorized: ATTACH and DETACH are refused"},
      {"SELECT load_extension('libm')", "not authorized"},
      {"SELEC 1", "near \"SELEC\": syntax error"},
      {"INSERT INTO missing VALUES (1)", "no such table: missing"},
      {"SELECT $name", "unsupported parameter name $name"},
  };
  for (const auto& [sql, text] : cases) {
    auto r = exec(sql);
    ASSERT_FALSE(r) << sql;
    EXPECT_EQ(r.error(), text) << sql;
  }
  // The refused ATTACH must not have created the file it named.
  EXPECT_FALSE(std::filesystem::exists(other));
}

// One insert text is run four times. A UNIQUE failure on one run must not stop the next run from
// working.
TEST_F(BridgeFixture, ARepeatedTextRebindsAndFollowsSchemaChanges) {
  ASSERT_TRUE(load(url));
  ASSERT_TRUE(exec("CREATE UNIQUE INDEX t_a ON t (a)"));
  const std::string insert = "INSERT INTO t (a) VALUES ($1)";
  ASSERT_TRUE(exec(insert, json::array({1})));
  auto dup = exec(insert, json::array({1}));
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error(), "UNIQUE constraint failed: t.a");
  ASSERT_TRUE(exec(insert, json::array({2})));
  // Run with no values, the fourth insert must store NULL. The 2 bound by the previous run must
  // not carry over.
  ASSERT_TRUE(exec(insert));  // unbound: NULL, not the last value
  EXPECT_EQ(*sel("SELECT * FROM t ORDER BY rowid"), json::parse(R"([
    {"a":1,"b":null,"c":null,"d":null}, {"a":2,"b":null,"c":null,"d":null},
    {"a":null,"b":null,"c":null,"d":null}])"));
  // The same SELECT * text run after ALTER TABLE must return the new column e, with its default of
  // 5 on the existing rows.
  ASSERT_TRUE(exec("ALTER TABLE t ADD COLUMN e DEFAULT 5"));
  EXPECT_EQ((*sel("SELECT * FROM t ORDER BY rowid"))[0]["e"], 5);
}

// 200 inserts are queued without waiting for any answer. Each callback records i, or -1 if its
// insert failed. mu guards answered, and same_thread is atomic because the callbacks run off the
// caller's thread.
TEST_F(BridgeFixture, StatementsRunInArrivalOrderOffTheCallersThread) {
  ASSERT_TRUE(load(url));
  std::mutex mu;
  std::vector<int> answered;
  std::promise<void> all;
  const int n = 200;
  auto caller = std::this_thread::get_id();
  std::atomic<bool> same_thread = false;
  for (int i = 0; i < n; ++i) {
    bridge->execute(url, "INSERT INTO t (a) VALUES ($1)", json::array({i}),
                    [&, i](SqlResult<json> r) {
                      if (std::this_thread::get_id() == caller) same_thread = true;
                      std::lock_guard lock(mu);
                      answered.push_back(r ? i : -1);
                      if (static_cast<int>(answered.size()) == n) all.set_value();
                    });
  }
  // This blocks until the 200th callback sets the promise, so a callback that is lost hangs the
  // test.
  all.get_future().wait();
  EXPECT_FALSE(same_thread);
  // answered[i] == i checks both that answers arrived in submission order and that no insert
  // failed.
  for (int i = 0; i < n; ++i) ASSERT_EQ(answered[i], i);
  // The lambda builds "0,1,...,199". same = 1 means the rows were also stored in that order.
  auto got = sel("SELECT group_concat(a) = $1 AS same FROM (SELECT a FROM t ORDER BY rowid)",
                 json::array({[&] {
                   std::string s;
                   for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(i);
                   return s;
                 }()}));
  EXPECT_EQ(*got, json::parse(R"([{"same":1}])"));
}

// The page's calls go through the shell: admission, argument reading, answers on the UI thread.
TEST_F(BridgeFixture, PageCallsReachTheBridgeAndAnswerOnTheUiThread) {
  // The UI loop is driven by hand in call, so each answer is seen only once it has been posted to
  // ui.
  net::io_context ui;
  AppState state;
  state.db_url = url;
  // Ownership moves from the fixture's unique_ptr into the shared state, which leaves the
  // fixture's bridge null.
  state.sql = std::shared_ptr<SqlBridge>(bridge.release());
  state.post_to_ui = [&ui](UiTask t) { net::post(ui, std::move(t)); };
  // run_one returns at once while the bridge is still working, so the loop spins until the answer
  // is posted. restart clears the stopped state that a run with no work leaves behind.
  auto call = [&](const json& c) {
    std::optional<json> answer;
    shell::handle_page_call(c, state, "main", [&](json body) { answer = std::move(body); });
    while (!answer) {
      ui.restart();
      ui.run_one();
    }
    return *answer;
  };

  EXPECT_EQ(call({{"cmd", "plugin:sql|load"}, {"args", {{"db", url}}}}),
            json({{"ok", true}, {"value", url}}));
  EXPECT_EQ(call({{"cmd", "plugin:sql|execute"},
                  {"args",
                   {{"db", url}, {"query", "INSERT INTO t (a) VALUES ($1)"}, {"values", {"v"}}}}}),
            json::parse(R"({"ok":true,"value":{"rowsAffected":1,"lastInsertId":1}})"));
  EXPECT_EQ(
      call({{"cmd", "plugin:sql|select"}, {"args", {{"db", url}, {"query", "SELECT a FROM t"}}}}),
      json::parse(R"({"ok":true,"value":[{"a":"v"}]})"));
  EXPECT_EQ(call({{"cmd", "plugin:sql|execute"}, {"args", {{"db", url}, {"query", "SELEC"}}}}),
            json::parse(R"({"ok":false,"error":"near \"SELEC\": syntax error"})"));
  // values must be a JSON array. A string is rejected before any SQL runs, with a message that
  // names the argument and the command.
  EXPECT_EQ(
      call({{"cmd", "plugin:sql|select"},
            {"args", {{"db", url}, {"query", "SELECT 1"}, {"values", "x"}}}}),
      json::parse(
          R"({"ok":false,"error":"invalid args `values` for command `plugin:sql|select`: invalid type: string \"x\", expected a sequence"})"));
  // A missing db key gives the same kind of argument error.
  EXPECT_EQ(
      call({{"cmd", "plugin:sql|load"}, {"args", json::object()}}),
      json::parse(
          R"({"ok":false,"error":"invalid args `db` for command `plugin:sql|load`: command plugin:sql|load missing required key db"})"));
  EXPECT_EQ(call({{"cmd", "plugin:sql|close"}, {"args", {{"db", url}}}}),
            json::parse(R"({"ok":true,"value":null})"));
}

}  // namespace
}  // namespace ostrel::store

/*
 * Routes the page's store operations to one Connection per registered url. add_migrations
 * registers the url, and queue looks it up under the mutex and posts a job to that connection's
 * single worker thread, where every job reads or replaces the open handle. load must run before
 * execute, select or close on a url, or those answer not loaded. close leaves the url registered,
 * so a later load reopens the store and finds its migrations already recorded.
 */
#include "store/sql_bridge.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "store/migrate.hpp"

namespace net = boost::asio;

namespace ostrel::store {

namespace {

using json = nlohmann::json;

constexpr std::string_view kScheme = "sqlite:";

std::string not_loaded(const std::string& url) {
  return "database " + url + " is not loaded";
}

}  // namespace

struct SqlBridge::Connection {
  std::string url;
  std::vector<Migration> migrations;
  Db db;                                  // touched on the worker only
  std::unique_ptr<StatementCache> cache;  // emptied before the connection closes
  net::thread_pool worker{1};             // one thread: statements run in arrival order
};

// The lock is held while each worker is joined; join waits for every job queued before the closing
// one, so their done callbacks still run. The cache goes first because its statements were
// prepared on that handle.
SqlBridge::~SqlBridge() {
  std::lock_guard lock(mu_);
  for (auto& [url, c] : connections_) {
    net::post(c->worker, [c = c.get()] {
      c->cache.reset();
      c->db.reset();
    });
    c->worker.join();
  }
}

void SqlBridge::add_migrations(const std::string& url, std::vector<Migration> migrations) {
  auto c = std::make_shared<Connection>();
  c->url = url;
  c->migrations = std::move(migrations);
  std::lock_guard lock(mu_);
  // Replaces any earlier registration; jobs already queued keep the old Connection alive through
  // their own shared pointer.
  connections_[url] = std::move(c);
}

void SqlBridge::queue(const std::string& url, Job job, Done done) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard lock(mu_);
    auto it = connections_.find(url);
    if (it != connections_.end()) c = it->second;
  }
  if (!c) {
    // An unknown url is answered at once on the calling thread, not on a worker.
    done(fail(not_loaded(url)));
    return;
  }
  net::post(c->worker, [c, job = std::move(job), done = std::move(done)] { done(job(*c)); });
}

void SqlBridge::load(const std::string& url, Done done) {
  bool known;
  {
    std::lock_guard lock(mu_);
    known = connections_.contains(url);
  }
  if (!known) {
    done(fail("load refused: " + url + " is not the application's database"));
    return;
  }
  queue(
      url,
      [](Connection& c) -> SqlResult<json> {
        if (c.db) return json(c.url);
        // Example: sqlite:data/app.db opens data/app.db. The handle is stored only after its
        // migrations pass, so a failed migration closes it and the url stays not loaded.
        if (!c.url.starts_with(kScheme)) return fail("invalid connection url: " + c.url);
        auto db = open_store(c.url.substr(kScheme.size()));
        if (!db) return fail(std::move(db).error());
        auto applied = apply_migrations(db->get(), c.migrations);
        if (!applied) return fail(std::move(applied).error());
        c.db = std::move(*db);
        return json(c.url);
      },
      std::move(done));
}

void SqlBridge::execute(const std::string& url, std::string query, json values, Done done) {
  queue(
      url,
      [query = std::move(query), values = std::move(values)](Connection& c) -> SqlResult<json> {
        if (!c.db) return fail(not_loaded(c.url));
        auto r = store::execute(c.db.get(), query, values, c.cache.get());
        if (!r) return fail(std::move(r).error());
        return json{{"rowsAffected", r->rows_affected}, {"lastInsertId", r->last_insert_id}};
      },
      std::move(done));
}

void SqlBridge::select(const std::string& url, std::string query, json values, Done done) {
  queue(
      url,
      [query = std::move(query), values = std::move(values)](Connection& c) -> SqlResult<json> {
        if (!c.db) return fail(not_loaded(c.url));
        return store::select(c.db.get(), query, values, c.cache.get());
      },
      std::move(done));
}

void SqlBridge::close(const std::string& url, Done done) {
  queue(
      url,
      [](Connection& c) -> SqlResult<json> {
        if (!c.db) return fail(not_loaded(c.url));
        c.db.reset();
        return json(nullptr);
      },
      std::move(done));
}

}  // namespace ostrel::store

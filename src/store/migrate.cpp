/*
 * Brings a store's schema up to date. A ledger table records each applied version, and the
 * versions missing from it are applied in ascending order. Each script runs together with its
 * ledger row inside one immediate transaction, so the script and its record commit or vanish
 * together. The first failure stops the run, and the versions applied before it stay committed.
 */
#include "store/migrate.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "log/log.hpp"

namespace ostrel::store {

namespace {

using json = nlohmann::json;

constexpr const char* kLedger =
    "CREATE TABLE IF NOT EXISTS _ostrel_migrations ("
    " version INTEGER PRIMARY KEY,"
    " description TEXT NOT NULL,"
    " applied_at INTEGER NOT NULL DEFAULT (unixepoch()))";

// Creates the ledger on first use, so a new store answers an empty set rather than an error.
SqlResult<std::set<std::int64_t>> applied_versions(sqlite3* db) {
  if (auto r = execute(db, kLedger, json::array()); !r) return fail(std::move(r).error());
  auto rows = select(db, "SELECT version FROM _ostrel_migrations", json::array());
  if (!rows) return fail(std::move(rows).error());
  std::set<std::int64_t> out;
  for (const auto& row : *rows) out.insert(row["version"].get<std::int64_t>());
  return out;
}

SqlResult<Unit> apply_one(sqlite3* db, const Migration& m) {
  // IMMEDIATE takes the write lock before the script runs, so no other writer can slip in between
  // the script and its ledger row.
  if (auto r = execute(db, "BEGIN IMMEDIATE", json::array()); !r) return fail(std::move(r).error());
  auto body = execute(db, m.sql, json::array());
  if (body) {
    body = execute(db, "INSERT INTO _ostrel_migrations (version, description) VALUES ($1, $2)",
                   json::array({m.version, m.description}));
  }
  if (body) body = execute(db, "COMMIT", json::array());
  if (!body) {
    // A failed COMMIT may leave the transaction open; if it closed already this does nothing.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(std::move(body).error());
  }
  return Unit{};
}

}  // namespace

SqlResult<int> apply_migrations(sqlite3* db, const std::vector<Migration>& migrations) {
  auto done = applied_versions(db);
  if (!done) return fail(std::move(done).error());
  std::vector<const Migration*> pending;
  for (const auto& m : migrations) {
    // If two entries share an unapplied version, both are pending; the second fails at the latest
    // on the ledger's primary key and is rolled back.
    if (!done->contains(m.version)) pending.push_back(&m);
  }
  std::sort(pending.begin(), pending.end(),
            [](const Migration* a, const Migration* b) { return a->version < b->version; });
  int applied = 0;
  for (const Migration* m : pending) {
    if (auto r = apply_one(db, *m); !r) {
      log::error("ostrel_lib::store::sqlite", "migration {} ({}) failed: {}", m->version,
                 m->description, r.error());
      return fail("migration " + std::to_string(m->version) + " (" + m->description +
                  ") failed: " + r.error());
    }
    log::info("ostrel_lib::store", "applied migration {} ({})", m->version, m->description);
    ++applied;
  }
  return applied;
}

}  // namespace ostrel::store

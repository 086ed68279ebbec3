#pragma once
// One open SQLite store as the page's bridge uses it: foreign keys on, write-ahead log,
// ATTACH/DETACH refused and extension loading off. Not thread-safe: one thread per connection.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel::store {

template <class T>
using SqlResult = Result<T, std::string>;

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using Db = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens (creating when missing) the file at `path`.
SqlResult<Db> open_store(const std::string& path);

// Prepared statements kept for texts that are one whole statement: the data layer sends the
// same texts again and again, and preparing a statement of hundreds of parameters is costly.
class StatementCache {
 public:
  struct Entry {
    sqlite3_stmt* st = nullptr;
    std::vector<std::size_t> positions;  // the list place (from 1) each parameter reads
  };

  explicit StatementCache(std::size_t capacity = 32) : capacity_(capacity) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;
  ~StatementCache();

  // Hands out the statement kept for `sql` (the caller owns it until give), or an empty entry.
  Entry take(std::string_view sql);
  // Keeps the statement, reset and unbound; the least recently used beyond capacity is finalized.
  void give(std::string sql, Entry entry);

 private:
  std::size_t capacity_;
  std::list<std::pair<std::string, Entry>> entries_;  // most recent first
};

struct ExecOutcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// Runs every statement of `sql`. A parameter named $n (or ?n, :n, @n) takes the n-th value of
// `values` wherever it stands; a bare ? takes the value at its own index. A value beyond the list
// binds NULL; booleans bind 1/0; lists and records bind as their JSON text.
// With a cache, a text that is one statement reuses its prepared form.
SqlResult<ExecOutcome> execute(sqlite3* db, std::string_view sql, const nlohmann::json& values,
                               StatementCache* cache = nullptr);

// As execute, answering every row as a record keyed by column name.
SqlResult<nlohmann::json> select(sqlite3* db, std::string_view sql, const nlohmann::json& values,
                                 StatementCache* cache = nullptr);

}  // namespace ostrel::store

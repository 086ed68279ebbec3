#pragma once
// One open SQLite store as the page's bridge uses it: foreign keys on, write-ahead log,
// ATTACH/DETACH refused and extension loading off. Not thread-safe: one thread per connection.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"

struct sqlite3;

namespace ostrel::store {

template <class T>
using SqlResult = Result<T, std::string>;

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
using Db = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens (creating when missing) the file at `path`.
SqlResult<Db> open_store(const std::string& path);

struct ExecOutcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

// Runs every statement of `sql`. A parameter named $n (or ?n, :n, @n) takes the n-th value of
// `values` wherever it stands; a bare ? takes the value at its own index. A value beyond the list
// binds NULL; booleans bind 1/0; lists and records bind as their JSON text.
SqlResult<ExecOutcome> execute(sqlite3* db, std::string_view sql, const nlohmann::json& values);

// As execute, answering every row as a record keyed by column name.
SqlResult<nlohmann::json> select(sqlite3* db, std::string_view sql, const nlohmann::json& values);

}  // namespace ostrel::store

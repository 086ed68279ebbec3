/*
 * Opens the SQLite store and runs SQL text with JSON parameters, answering change counts or rows
 * as JSON. open_store restricts the connection: extensions off, no attached databases, a busy
 * timeout, foreign keys, WAL and an authorizer that denies ATTACH and DETACH. execute and select
 * both go through run_statements. It walks a multi-statement text and binds the same value list to
 * each statement. It may reuse a prepared statement from a StatementCache, held through a Lease.
 */
#include "store/connection.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

#include "json/utf8.hpp"

namespace ostrel::store {

void SqliteCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

namespace {

using json = nlohmann::json;

// The page may run any SQL on the store; it must not reach other database files through it.
int refuse_attach(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

std::string error_text(sqlite3* db) {
  // SQLITE_AUTH comes from the authorizer's denial, so its generic text is replaced by one naming
  // what was refused.
  if (sqlite3_errcode(db) == SQLITE_AUTH) return "not authorized: ATTACH and DETACH are refused";
  return sqlite3_errmsg(db);
}

SqlResult<Unit> exec_plain(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return Unit{};
  // sqlite3_exec may leave no message, in which case the connection's error text is used;
  // sqlite3_free accepts null.
  std::string text = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return fail(std::move(text));
}

// The list position (from 1) a parameter reads, or 0 for a name we do not bind.
std::size_t parameter_position(const char* name, int index) {
  // Anonymous "?" reads its own index and "?NNN" reads NNN from after the first character; a named
  // ":a" or "@a", or "?0", yields 0 and is rejected by the caller.
  if (!name) return static_cast<std::size_t>(index);
  std::string_view digits(name + 1);
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
  return n;
}

SqlResult<Unit> bind_value(sqlite3_stmt* st, int index, const json& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      rc = sqlite3_bind_null(st, index);
      break;
    case json::value_t::boolean:
      rc = sqlite3_bind_int64(st, index, v.get<bool>() ? 1 : 0);
      break;
    case json::value_t::number_integer:
      rc = sqlite3_bind_int64(st, index, v.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      // A uint64 above the int64 range cannot be an SQLite integer, so it fails instead of
      // wrapping.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return fail("integer out of range: " + v.dump());
      }
      rc = sqlite3_bind_int64(st, index, static_cast<std::int64_t>(u));
      break;
    }
    case json::value_t::number_float:
      rc = sqlite3_bind_double(st, index, v.get<double>());
      break;
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    case json::value_t::binary: {
      const auto& b = v.get_binary();
      rc = sqlite3_bind_blob64(st, index, b.data(), b.size(), SQLITE_TRANSIENT);
      break;
    }
    case json::value_t::array:
    case json::value_t::object: {
      // Arrays and objects are bound as compact JSON text, with invalid UTF-8 in their strings
      // replaced instead of throwing.
      std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
      rc = sqlite3_bind_text64(st, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
  }
  if (rc != SQLITE_OK) return fail(std::string(sqlite3_errstr(rc)));
  return Unit{};
}

// Looking names up is linear per parameter, so it is done once per prepared statement.
SqlResult<std::vector<std::size_t>> parameter_positions(sqlite3_stmt* st) {
  int count = sqlite3_bind_parameter_count(st);
  std::vector<std::size_t> out;
  out.reserve(count);
  // "SELECT ?2, ?1" gives positions {2, 1}, so the first placeholder reads values[1].
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(st, i);
    std::size_t pos = parameter_position(name, i);
    if (pos == 0) return fail("unsupported parameter name " + std::string(name));
    out.push_back(pos);
  }
  return out;
}

SqlResult<Unit> bind_all(sqlite3_stmt* st, const std::vector<std::size_t>& positions,
                         const json& values) {
  static const json null_value;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    std::size_t pos = positions[i];
    // Positions past the end of values bind NULL: with values [10] and positions {2, 1},
    // placeholder 1 gets NULL and placeholder 2 gets 10.
    const json& v = pos <= values.size() ? values[pos - 1] : null_value;
    auto r = bind_value(st, static_cast<int>(i + 1), v);
    if (!r) return r;
  }
  return Unit{};
}

json column_value(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(st, i);
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      // Stored text need not be valid UTF-8, so it is sanitized; blobs become arrays of byte
      // numbers and NULL becomes JSON null.
      return sanitize_utf8(std::string_view(p, sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
      return json::array_t(p, p + sqlite3_column_bytes(st, i));
    }
    default:
      return nullptr;
  }
}

json row_record(sqlite3_stmt* st) {
  json row = json::object();
  int n = sqlite3_column_count(st);
  // Columns with the same name share one key, so the later column's value wins.
  for (int i = 0; i < n; ++i) row[sqlite3_column_name(st, i)] = column_value(st, i);
  return row;
}

// A statement in use: given back to the cache afterwards when it came from there or is a whole
// text, finalized otherwise.
class Lease {
 public:
  Lease(StatementCache::Entry entry, StatementCache* cache, std::string_view sql)
      : entry_(std::move(entry)), cache_(cache), sql_(sql) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  // Runs on every exit of run_statements, error returns included, so those paths also give back or
  // finalize the statement.
  ~Lease() {
    if (cache_) {
      cache_->give(std::string(sql_), std::move(entry_));
    } else {
      sqlite3_finalize(entry_.st);
    }
  }
  sqlite3_stmt* get() const { return entry_.st; }
  const std::vector<std::size_t>& positions() const { return entry_.positions; }

 private:
  StatementCache::Entry entry_;
  StatementCache* cache_;
  std::string_view sql_;
};

bool only_blanks(const char* p, const char* end) {
  return std::all_of(p, end, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Prepares, binds and steps each statement of `sql` in turn; `on_row` sees every result row.
// Answers the rows changed by the statements themselves, not by the triggers they fired.
template <class OnRow>
SqlResult<std::int64_t> run_statements(sqlite3* db, std::string_view sql, const json& values,
                                       StatementCache* cache, OnRow on_row) {
  const char* next = sql.data();
  const char* end = sql.data() + sql.size();
  std::int64_t changed = 0;
  while (next < end) {
    bool first = next == sql.data();
    // Only the first statement is looked up, keyed by the whole text; since only whole
    // single-statement texts are given back, a hit is complete and tail stays at end.
    StatementCache::Entry entry = first && cache ? cache->take(sql) : StatementCache::Entry{};
    const char* tail = end;
    if (!entry.st) {
      if (sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &entry.st, &tail) !=
          SQLITE_OK) {
        return fail(error_text(db));
      }
      if (!entry.st) break;  // only blanks or a comment remained
      auto positions = parameter_positions(entry.st);
      if (!positions) {
        sqlite3_finalize(entry.st);
        return fail(std::move(positions).error());
      }
      entry.positions = std::move(*positions);
    }
    // Cached only when the statement is the entire text apart from trailing blanks; later
    // statements of a longer text are finalized after running.
    bool whole = first && only_blanks(tail, end);
    Lease st(std::move(entry), whole ? cache : nullptr, sql);
    next = tail;
    auto bound = bind_all(st.get(), st.positions(), values);
    if (!bound) return fail(std::move(bound).error());
    std::int64_t total_before = sqlite3_total_changes64(db);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) on_row(st.get());
    if (rc != SQLITE_DONE) return fail(error_text(db));
    // sqlite3_changes64 keeps the last write's count across other statements.
    if (sqlite3_total_changes64(db) != total_before) changed += sqlite3_changes64(db);
  }
  return changed;
}

}  // namespace

SqlResult<Db> open_store(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Db takes ownership at once, since sqlite3_open_v2 may return a handle even on failure and that
  // handle must still be closed.
  Db db(raw);
  if (rc != SQLITE_OK) {
    return fail("unable to open database file " + path + ": " +
                (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // An attach limit of zero blocks ATTACH in the engine as well as through the authorizer
  // installed below.
  sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
  // Waits up to 5000 ms for a lock held elsewhere before answering SQLITE_BUSY.
  sqlite3_busy_timeout(raw, 5000);
  if (auto r = exec_plain(raw, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"); !r) {
    return fail(std::move(r).error());
  }
  sqlite3_set_authorizer(raw, refuse_attach, nullptr);
  return db;
}

StatementCache::~StatementCache() {
  for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.st);
}

// Removing the entry keeps each prepared statement with one lease at a time; a miss returns an
// Entry with a null statement.
StatementCache::Entry StatementCache::take(std::string_view sql) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == sql; });
  if (it == entries_.end()) return {};
  Entry entry = std::move(it->second);
  entries_.erase(it);
  return entry;
}

void StatementCache::give(std::string sql, Entry entry) {
  // Reset and cleared so the next take starts unstepped with all parameters NULL; entries go to
  // the front and the oldest beyond capacity_ are finalized.
  sqlite3_reset(entry.st);
  sqlite3_clear_bindings(entry.st);
  entries_.emplace_front(std::move(sql), std::move(entry));
  while (entries_.size() > capacity_) {
    sqlite3_finalize(entries_.back().second.st);
    entries_.pop_back();
  }
}

SqlResult<ExecOutcome> execute(sqlite3* db, std::string_view sql, const json& values,
                               StatementCache* cache) {
  auto r = run_statements(db, sql, values, cache, [](sqlite3_stmt*) {});
  if (!r) return fail(std::move(r).error());
  // The row id is the connection's latest insert, which may predate this call if the text inserted
  // nothing.
  return ExecOutcome{*r, sqlite3_last_insert_rowid(db)};
}

SqlResult<json> select(sqlite3* db, std::string_view sql, const json& values,
                       StatementCache* cache) {
  // Rows of every statement in the text are collected into one array.
  json rows = json::array();
  auto r = run_statements(db, sql, values, cache,
                          [&](sqlite3_stmt* st) { rows.push_back(row_record(st)); });
  if (!r) return fail(std::move(r).error());
  return rows;
}

}  // namespace ostrel::store

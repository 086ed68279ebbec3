/*
 * Gives each test a fresh temporary folder that is removed with its contents when the object ends,
 * and wraps the store's select and execute so that a failing query reports its error and SQL
 * through gtest.
 */
#pragma once
// A temporary folder per test and small helpers for reading a store in tests.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "store/connection.hpp"

namespace ostrel::store::testing {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-store-XXXXXX").string();
    // mkdtemp overwrites the trailing XXXXXX inside the buffer it is given, so the pattern must be
    // a writable string and not a temporary.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline nlohmann::json rows(sqlite3* db, const std::string& sql,
                           const nlohmann::json& values = nlohmann::json::array()) {
  auto r = select(db, sql, values);
  EXPECT_TRUE(r) << (r ? "" : r.error()) << " in " << sql;
  return r ? *r : nlohmann::json::array();
}

inline void run(sqlite3* db, const std::string& sql,
                const nlohmann::json& values = nlohmann::json::array()) {
  auto r = execute(db, sql, values);
  // ASSERT_TRUE here returns only from run, not from the calling test, so the test goes on after a
  // failed statement.
  ASSERT_TRUE(r) << (r ? "" : r.error()) << " in " << sql;
}

}  // namespace ostrel::store::testing

#pragma once
// Applies pending migrations to an open store, each in a transaction of its own, recording the
// applied versions in the store so that a reopened store applies nothing.

#include <vector>

#include "store/connection.hpp"
#include "store/migration.hpp"

namespace ostrel::store {

// Answers how many migrations ran. On a failure the failing one is rolled back, the versions
// before it stay applied, and the error names the version.
SqlResult<int> apply_migrations(sqlite3* db, const std::vector<Migration>& migrations);

}  // namespace ostrel::store

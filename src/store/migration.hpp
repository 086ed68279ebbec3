#pragma once
// The store's schema migrations: numbered forward scripts, each applied once per store.

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::store {

struct Migration {
  std::int64_t version;
  std::string description;
  std::string sql;  // several statements separated by semicolons
};

// The scripts of src/store/migrations/, in version order (generated at build time).
const std::vector<Migration>& embedded_migrations();

}  // namespace ostrel::store

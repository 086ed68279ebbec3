#pragma once
// A credential store in memory for tests, with failures that can be switched on per service.

#include <map>
#include <set>
#include <string>
#include <utility>

#include "credentials/secret_store.hpp"

namespace ostrel::testing {

class MemorySecretStore final : public credentials::SecretStore {
 public:
  using Name = std::pair<std::string, std::string>;  // service, user

  std::map<Name, std::string> entries;
  // Services whose reads, writes or removals fail with a storage failure.
  std::set<std::string> failing_reads, failing_writes, failing_removals;

  credentials::StoreResult<std::string> read(const credentials::CredentialEntry& e) override {
    if (failing_reads.count(e.service)) return fail(credentials::storage_failure("read refused"));
    auto it = entries.find({e.service, e.user});
    if (it == entries.end()) return fail(credentials::no_entry());
    return it->second;
  }
  credentials::StoreResult<Unit> write(const credentials::CredentialEntry& e,
                                       std::string_view secret) override {
    if (failing_writes.count(e.service)) return fail(credentials::storage_failure("write refused"));
    entries[{e.service, e.user}] = std::string(secret);
    return Unit{};
  }
  credentials::StoreResult<Unit> remove(const credentials::CredentialEntry& e) override {
    if (failing_removals.count(e.service)) {
      return fail(credentials::storage_failure("delete refused"));
    }
    if (!entries.erase({e.service, e.user})) return fail(credentials::no_entry());
    return Unit{};
  }
};

}  // namespace ostrel::testing

#pragma once
// The credential store as the secrets commands see it: entries named by (service, user), each
// holding one secret text, with "no entry" told apart from every other failure. A platform
// backend implements SecretStore; the limits and the text checks live here, so every backend
// refuses the same input with the same words.

#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::credentials {

struct CredentialEntry {
  std::string service;
  std::string user;
};

// A failed store operation. The description is the client's own text, as the commands pass it on.
struct StoreFailure {
  bool no_entry = false;
  std::string description;
};

template <class T>
using StoreResult = Result<T, StoreFailure>;

// One backend. Secrets cross it as raw bytes; the checks above it decide what is valid text.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual StoreResult<std::string> read(const CredentialEntry& entry) = 0;
  virtual StoreResult<Unit> write(const CredentialEntry& entry, std::string_view secret) = 0;
  // Removes the entry; no entry is a failure with no_entry set.
  virtual StoreResult<Unit> remove(const CredentialEntry& entry) = 0;
};

// Limits of an entry, as callers see them in the too-long errors.
inline constexpr std::size_t kMaxUserBytes = 513;
inline constexpr std::size_t kMaxTargetBytes = 32767;
inline constexpr std::size_t kMaxSecretUtf16Bytes = 2560;

// The client's descriptions of a failure.
StoreFailure no_entry();
StoreFailure storage_failure(std::string_view detail);
StoreFailure no_storage_access(std::string_view detail);
StoreFailure too_long(std::string_view attribute, std::size_t limit);

// Opens an entry: refuses a user or target name (user, a dot, service) beyond the limits.
StoreResult<CredentialEntry> credential_entry(std::string_view service, std::string_view user);
// The secret as text; a stored secret that is not UTF-8 is "Data is not UTF-8 encoded".
StoreResult<std::string> credential_get_secret(SecretStore& store, const CredentialEntry& entry);
// Creates or replaces the secret; one longer than 1,280 UTF-16 code units is refused unwritten.
StoreResult<Unit> credential_set_secret(SecretStore& store, const CredentialEntry& entry,
                                        std::string_view secret);
StoreResult<Unit> credential_delete(SecretStore& store, const CredentialEntry& entry);

}  // namespace ostrel::credentials

#pragma once
// The three credential-store commands over any SecretStore. Entries live under the service
// "ostrel"; an entry of the former service "vusk-mail" is carried over on its first load and
// removed whenever its key is saved or deleted.

#include <optional>
#include <string>

#include "credentials/secret_store.hpp"
#include "dispatch/result.hpp"

namespace ostrel::credentials {

inline constexpr std::string_view kService = "ostrel";
inline constexpr std::string_view kFormerService = "vusk-mail";

// Failures are AppError::Config with the failed step: "keyring new: …", "keyring set: …".
Status secrets_save(SecretStore& store, const std::string& key, const std::string& value);
// The secret, or none when neither service holds one.
Result<std::optional<std::string>> secrets_load(SecretStore& store, const std::string& key);
Status secrets_delete(SecretStore& store, const std::string& key);

}  // namespace ostrel::credentials

#include "credentials/secrets.hpp"

namespace ostrel::credentials {

namespace {

AppError step_error(std::string_view step, const StoreFailure& f) {
  return AppError::config(std::string(step) + ": " + f.description);
}

// Deleting the former entry is best effort everywhere: what stays behind is removed by a later
// save or delete of the same key.
void forget_former_entry(SecretStore& store, const std::string& key) {
  auto former = credential_entry(kFormerService, key);
  if (former) (void)credential_delete(store, *former);
}

// Copies a secret found under the former service to the current one; the former entry goes
// only once the copy is written, so a failed copy is tried again on the next load.
void carry_over(SecretStore& store, const CredentialEntry& current, const CredentialEntry& former,
                const std::string& secret) {
  if (credential_set_secret(store, current, secret)) (void)credential_delete(store, former);
}

}  // namespace

Status secrets_save(SecretStore& store, const std::string& key, const std::string& value) {
  auto entry = credential_entry(kService, key);
  if (!entry) return step_error("keyring new", entry.error());
  auto written = credential_set_secret(store, *entry, value);
  if (!written) return step_error("keyring set", written.error());
  forget_former_entry(store, key);
  return ok_status();
}

Result<std::optional<std::string>> secrets_load(SecretStore& store, const std::string& key) {
  auto entry = credential_entry(kService, key);
  if (!entry) return step_error("keyring new", entry.error());
  auto secret = credential_get_secret(store, *entry);
  if (secret) return std::optional<std::string>(std::move(secret).value());
  if (!secret.error().no_entry) return step_error("keyring get", secret.error());

  auto former = credential_entry(kFormerService, key);
  if (!former) return step_error("keyring new (legacy)", former.error());
  auto legacy = credential_get_secret(store, *former);
  if (!legacy) {
    if (legacy.error().no_entry) return std::optional<std::string>();
    return step_error("keyring get (legacy)", legacy.error());
  }
  carry_over(store, *entry, *former, *legacy);
  return std::optional<std::string>(std::move(legacy).value());
}

Status secrets_delete(SecretStore& store, const std::string& key) {
  auto entry = credential_entry(kService, key);
  if (entry) {
    auto removed = credential_delete(store, *entry);
    if (!removed && !removed.error().no_entry) return step_error("keyring delete", removed.error());
  }
  forget_former_entry(store, key);
  return ok_status();
}

}  // namespace ostrel::credentials

/*
 * Holds the checks and failure texts shared by every SecretStore backend, so a backend only moves
 * bytes. credential_entry checks name lengths before an entry exists. credential_get_secret
 * rejects stored bytes that are not UTF-8. credential_set_secret measures the secret in UTF-16
 * before any write.
 */
#include "credentials/secret_store.hpp"

#include <cstdint>

#include "json/utf8.hpp"

namespace ostrel::credentials {

namespace {

// UTF-16 code units of a valid UTF-8 text: two for every code point beyond the BMP, whose
// lead byte is 0xF0 or above.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (char ch : text) {
    auto c = static_cast<std::uint8_t>(ch);
    // Continuation bytes of the form 10xxxxxx are skipped. Each lead byte counts one unit, or two
    // when it is 0xF0 or higher. For "é😀" (C3 A9 F0 9F 98 80) that gives 1 + 2 = 3 units.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

StoreFailure no_entry() {
  return {true, "No matching entry found in secure storage"};
}

StoreFailure storage_failure(std::string_view detail) {
  return {false, "Platform secure storage failure: " + std::string(detail)};
}

StoreFailure no_storage_access(std::string_view detail) {
  return {false, "Couldn't access platform secure storage: " + std::string(detail)};
}

StoreFailure too_long(std::string_view attribute, std::size_t limit) {
  return {false, "Attribute '" + std::string(attribute) + "' is longer than platform limit of " +
                     std::to_string(limit) + " chars"};
}

StoreResult<CredentialEntry> credential_entry(std::string_view service, std::string_view user) {
  if (user.size() > kMaxUserBytes) return fail(too_long("user", kMaxUserBytes));
  std::string target = std::string(user) + "." + std::string(service);
  // The target is user, a dot, then service. For user "a" and service "ostrel" it is "a.ostrel", 8
  // bytes.
  if (target.size() > kMaxTargetBytes) return fail(too_long("target", kMaxTargetBytes));
  return CredentialEntry{std::string(service), std::string(user)};
}

StoreResult<std::string> credential_get_secret(SecretStore& store, const CredentialEntry& entry) {
  auto secret = store.read(entry);
  if (secret && !is_valid_utf8(*secret)) {
    return fail(StoreFailure{false, "Data is not UTF-8 encoded"});
  }
  return secret;
}

StoreResult<Unit> credential_set_secret(SecretStore& store, const CredentialEntry& entry,
                                        std::string_view secret) {
  // Units are doubled into bytes. A secret of 1,280 BMP characters is 2,560 bytes and passes;
  // 1,281 characters is 2,562 bytes and fails.
  if (utf16_units(secret) * 2 > kMaxSecretUtf16Bytes) {
    return fail(too_long("password encoded as UTF-16", kMaxSecretUtf16Bytes));
  }
  return store.write(entry, secret);
}

StoreResult<Unit> credential_delete(SecretStore& store, const CredentialEntry& entry) {
  return store.remove(entry);
}

}  // namespace ostrel::credentials

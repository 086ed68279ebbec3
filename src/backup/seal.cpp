/*
 * Seals and unseals account backups. Sealing draws a fresh 16-byte salt and 12-byte nonce, derives
 * the key, encrypts, and writes the five-field blob with salt, nonce and ciphertext in Base64.
 * Unsealing parses the blob and runs its checks in order, prefixing each failure with the name of
 * the step. The key exists only inside each call.
 */
#include "backup/seal.hpp"

#include "backup/base64.hpp"
#include "backup/crypto.hpp"
#include "backup/sealed_blob.hpp"
#include "json/utf8.hpp"

namespace ostrel::backup {

namespace {

constexpr std::uint32_t kVersion = 1;
constexpr std::string_view kKdf = "argon2id";

}  // namespace

Result<std::string, std::string> backup_seal(std::string_view password,
                                             std::string_view plaintext) {
  auto salt = random_bytes(kSaltBytes);
  if (!salt) return fail("random source: " + salt.error());
  auto nonce = random_bytes(kNonceBytes);
  if (!nonce) return fail("random source: " + nonce.error());
  return seal_with(password, plaintext, *salt, *nonce);
}

Result<std::string, std::string> seal_with(std::string_view password, std::string_view plaintext,
                                           const Bytes& salt, const Bytes& nonce) {
  auto key = derive_key(password, salt);
  if (!key) return fail("argon2 derive: " + key.error());
  auto sealed = encrypt(*key, nonce, plaintext);
  if (!sealed) return fail("encrypt: " + sealed.error());
  // The fields follow the struct order: version, kdf, then the three Base64 texts.
  SealedBlob blob{kVersion, std::string(kKdf), base64_encode(salt), base64_encode(nonce),
                  base64_encode(*sealed)};
  return write_sealed_blob(blob);
}

Result<std::string, std::string> backup_unseal(std::string_view password, std::string_view text) {
  auto blob = read_sealed_blob(text);
  if (!blob) return fail("parse blob: " + blob.error());
  // Version and kdf are checked before any Base64 decoding or key derivation.
  if (blob->version != kVersion) {
    return fail("unsupported backup version: " + std::to_string(blob->version));
  }
  if (blob->kdf != kKdf) return fail("unsupported kdf: " + blob->kdf);
  auto salt = base64_decode(blob->salt_b64);
  if (!salt) return fail("salt b64: " + salt.error());
  auto nonce = base64_decode(blob->nonce_b64);
  if (!nonce) return fail("nonce b64: " + nonce.error());
  auto sealed = base64_decode(blob->ciphertext_b64);
  if (!sealed) return fail("ciphertext b64: " + sealed.error());
  // Only the nonce length is checked here; a short salt is left to derive_key to refuse.
  if (nonce->size() != kNonceBytes) {
    return fail("bad nonce length: " + std::to_string(nonce->size()));
  }
  auto key = derive_key(password, *salt);
  if (!key) return fail("argon2 derive: " + key.error());
  auto plain = decrypt(*key, *nonce, *sealed);
  // A wrong password and a damaged blob give the same text, because a failed tag check cannot tell
  // them apart.
  if (!plain) return fail(std::string("decrypt failed — wrong password or corrupted backup"));
  std::string out(plain->begin(), plain->end());
  // The plaintext is returned as text, so it must be valid UTF-8.
  if (auto fault = utf8_fault(out)) return fail("utf8: " + *fault);
  return out;
}

}  // namespace ostrel::backup

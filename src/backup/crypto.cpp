/*
 * Wraps libargon2 and OpenSSL's EVP interface for sealed backups. derive_key fills a Key's 32
 * bytes with Argon2id. encrypt and decrypt build an AES-256-GCM context through start, feed the
 * data through update in pieces, and write or check the 16-byte tag at the end. A Key cannot be
 * copied; it wipes its bytes when destroyed and wipes the source when moved from. Failures report
 * OpenSSL's queued error text, or a fixed fallback text when the queue is empty.
 */
#include "backup/crypto.hpp"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <memory>

namespace ostrel::backup {

namespace {

// Argon2id cost settings, passed straight to argon2id_hash_raw: memory in KiB, number of passes
// and number of lanes.
constexpr std::uint32_t kMemoryKiB = 19456;
constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kLanes = 1;
// AES-GCM encrypts at most 2^39 - 256 bits under one nonce.
constexpr std::uint64_t kMaxPlaintext = (std::uint64_t(1) << 36) - 32;
// EVP takes lengths as int: feed long inputs in pieces.
constexpr std::size_t kChunk = std::size_t(1) << 30;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Takes the oldest queued error and clears the rest, so a later failure does not report a stale
// error.
std::string openssl_error(std::string_view fallback) {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

// Runs the cipher over input in pieces, appending to out.
bool update(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::size_t len, Bytes& out,
            bool encrypting) {
  // Each call stays under the int limit. For example, a 3 GiB input is fed in three calls of 1
  // GiB.
  for (std::size_t done = 0; done < len;) {
    std::size_t n = std::min(kChunk, len - done);
    std::size_t at = out.size();
    // The output is grown by the whole piece before the call, then cut back to what the cipher
    // reports it wrote.
    out.resize(at + n);
    int written = 0;
    int ok =
        encrypting
            ? EVP_EncryptUpdate(ctx, out.data() + at, &written, in + done, static_cast<int>(n))
            : EVP_DecryptUpdate(ctx, out.data() + at, &written, in + done, static_cast<int>(n));
    if (ok != 1) return false;
    out.resize(at + static_cast<std::size_t>(written));
    done += n;
  }
  return true;
}

CipherCtx start(const Key& key, const Bytes& nonce, bool encrypting) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  auto init = encrypting ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The cipher is chosen first, then the nonce length is set, and only then are the key and nonce
  // given. A 12-byte nonce is not the only length accepted, so the length must be in place before
  // the nonce is read.
  if (init(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()),
                          nullptr) != 1 ||
      init(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce.data()) != 1) {
    return nullptr;
  }
  return ctx;
}

}  // namespace

Key::Key(Key&& other) noexcept : bytes(other.bytes) {
  // Copies the bytes, then wipes the source, so the moved-from Key holds zeros.
  OPENSSL_cleanse(other.bytes.data(), kKeyBytes);
}

Key::~Key() {
  OPENSSL_cleanse(bytes.data(), kKeyBytes);
}

Result<Key, std::string> derive_key(std::string_view password, const Bytes& salt) {
  Key key;
  int rc = argon2id_hash_raw(kPasses, kMemoryKiB, kLanes, password.data(), password.size(),
                             salt.data(), salt.size(), key.bytes.data(), kKeyBytes);
  if (rc != ARGON2_OK) {
    std::string message = argon2_error_message(rc);
    // Lowercases only the first letter of libargon2's message, for example "Salt is too short"
    // becomes "salt is too short".
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
    return fail(std::move(message));
  }
  return key;
}

Result<Bytes, std::string> encrypt(const Key& key, const Bytes& nonce, std::string_view plaintext) {
  // 2^36 - 32 bytes is the GCM limit of 2^39 - 256 bits. It is checked before any cipher work is
  // done.
  if (plaintext.size() > kMaxPlaintext) return fail(std::string("plaintext is too long"));
  CipherCtx ctx = start(key, nonce, true);
  Bytes out;
  out.reserve(plaintext.size() + kTagBytes);
  auto in = reinterpret_cast<const std::uint8_t*>(plaintext.data());
  if (!ctx || !update(ctx.get(), in, plaintext.size(), out, true)) {
    return fail(openssl_error("cipher setup failed"));
  }
  int written = 0;
  std::uint8_t tail[16];
  if (EVP_EncryptFinal_ex(ctx.get(), tail, &written) != 1) return fail(openssl_error("final"));
  // Any bytes from the final step are appended before the tag, so the tag stays last.
  out.insert(out.end(), tail, tail + written);
  std::size_t at = out.size();
  out.resize(at + kTagBytes);
  // The tag is only available after the final step.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + at) != 1) {
    return fail(openssl_error("tag"));
  }
  return out;
}

std::optional<Bytes> decrypt(const Key& key, const Bytes& nonce, const Bytes& sealed) {
  // An input of exactly 16 bytes is accepted as an empty ciphertext followed by its tag.
  if (sealed.size() < kTagBytes) return std::nullopt;
  std::size_t body = sealed.size() - kTagBytes;
  CipherCtx ctx = start(key, nonce, false);
  Bytes out;
  out.reserve(body);
  if (!ctx || !update(ctx.get(), sealed.data(), body, out, false)) {
    // The queue is cleared so this failure does not surface in a later openssl_error text.
    ERR_clear_error();
    return std::nullopt;
  }
  Bytes tag(sealed.begin() + static_cast<std::ptrdiff_t>(body), sealed.end());
  int written = 0;
  std::uint8_t tail[16];
  // The expected tag must be set before DecryptFinal, which is the step that checks it. On a
  // mismatch, the plaintext decrypted so far is wiped before returning, so no unverified bytes
  // leave the function.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), tail, &written) != 1) {
    ERR_clear_error();
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.insert(out.end(), tail, tail + written);
  return out;
}

Result<Bytes, std::string> random_bytes(std::size_t n) {
  Bytes out(n);
  // n is cast to int, so a single request is limited to the int range.
  if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    return fail(openssl_error("the random source failed"));
  }
  return out;
}

}  // namespace ostrel::backup

#pragma once
// The primitives of a sealed backup: Argon2id key derivation, AES-256-GCM with the tag after
// the ciphertext, and the OS random source.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "backup/bytes.hpp"
#include "dispatch/result.hpp"

namespace ostrel::backup {

inline constexpr std::size_t kKeyBytes = 32;
inline constexpr std::size_t kNonceBytes = 12;
inline constexpr std::size_t kTagBytes = 16;

// A derived key; wiped when it goes out of scope.
struct Key {
  std::array<std::uint8_t, kKeyBytes> bytes{};
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  Key(Key&& other) noexcept;
  ~Key();
};

// Argon2id v0x13, 19,456 KiB, 2 passes, 1 lane. Fails with libargon2's description in lower
// case, such as "salt is too short" for a salt under 8 bytes.
Result<Key, std::string> derive_key(std::string_view password, const Bytes& salt);

// Ciphertext followed by the 16-byte tag; no associated data.
Result<Bytes, std::string> encrypt(const Key& key, const Bytes& nonce, std::string_view plaintext);
// None when the tag does not verify or the input is shorter than the tag.
std::optional<Bytes> decrypt(const Key& key, const Bytes& nonce, const Bytes& sealed);

// Fresh bytes from the OS random source, or the reason there are none.
Result<Bytes, std::string> random_bytes(std::size_t n);

}  // namespace ostrel::backup

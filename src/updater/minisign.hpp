#pragma once
// Minisign public keys and signature files, verified with Ed25519 over the file's BLAKE2b-512
// digest and over the signature with its trusted comment. Errors are the reason texts the
// staging command puts after its own prefix.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::updater {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": over the BLAKE2b-512 digest; "Ed": over the file itself
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

using Blake2bDigest = std::array<std::uint8_t, 64>;

// The 56 characters of Base64 of a public key (algorithm, key id, Ed25519 key).
Result<MinisignPublicKey, std::string> decode_public_key(std::string_view base64);

// A signature file as downloaded: its text, or else the Base64 form of that text.
Result<MinisignSignature, std::string> read_signature_file(std::string_view bytes);

// Checks, in order: the key id, the digest kind, the signature over `digest`, and the global
// signature over the signature and the trusted comment.
Result<Unit, std::string> verify_minisign(const MinisignPublicKey& key,
                                          const MinisignSignature& sig,
                                          const Blake2bDigest& digest);

Blake2bDigest blake2b512(std::string_view bytes);

}  // namespace ostrel::updater

#pragma once
// The sealed form of a backup: one JSON object with five keys, written compactly in a fixed
// order and read strictly.

#include <cstdint>
#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::backup {

struct SealedBlob {
  std::uint32_t version = 1;
  std::string kdf;
  std::string salt_b64;
  std::string nonce_b64;
  std::string ciphertext_b64;
};

// {"version":…,"kdf":…,"salt_b64":…,"nonce_b64":…,"ciphertext_b64":…}, no white space.
std::string write_sealed_blob(const SealedBlob& blob);

// One JSON object, white space allowed around and between tokens; the five keys in any order,
// each required and none twice; other keys skipped. Fails with the reader's description of the
// first fault ("missing field `kdf`", "duplicate field `version`", "invalid type: …").
Result<SealedBlob, std::string> read_sealed_blob(std::string_view text);

}  // namespace ostrel::backup

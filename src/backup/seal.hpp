#pragma once
// Sealing and unsealing an account backup: the commands' whole work, with their bare error
// texts. Nothing is kept between calls.

#include <string>
#include <string_view>

#include "backup/bytes.hpp"
#include "dispatch/result.hpp"

namespace ostrel::backup {

inline constexpr std::size_t kSaltBytes = 16;

// The SealedBlob text of plaintext under password, with a fresh salt and nonce.
Result<std::string, std::string> backup_seal(std::string_view password, std::string_view plaintext);
// The same with a given salt and nonce; sealing itself always draws them afresh.
Result<std::string, std::string> seal_with(std::string_view password, std::string_view plaintext,
                                           const Bytes& salt, const Bytes& nonce);
// The plaintext, or the first failing check's text, in the order: parse, version, kdf, the
// three Base64 fields, the nonce length, the derivation, the tag, UTF-8.
Result<std::string, std::string> backup_unseal(std::string_view password, std::string_view blob);

}  // namespace ostrel::backup

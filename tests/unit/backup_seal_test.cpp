/*
 * Tests sealing and unsealing of backups: a known-answer vector from a fixed salt and nonce, fresh
 * randomness in backup_seal, and the exact error for each malformed or tampered blob. seal_with
 * takes the salt and nonce as arguments, which is what lets the known answer be reproduced;
 * backup_seal draws its own. Unsealing is expected to parse strictly, decode salt, nonce and
 * ciphertext in that order, then derive, decrypt and check UTF-8, reporting only the first fault.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backup/seal.hpp"

namespace ostrel::backup {
namespace {

using ordered = nlohmann::ordered_json;

// Sealed by an independent implementation (Python's argon2-cffi and cryptography) with this
// password, salt 00..0f and nonce 64..6f.
const std::string kPassword = "correct horse \xC3\xA9";
const std::string kPlaintext =
    "{\"accounts\":[],\"note\":\"Gr\xC3\xBC\xC3\x9F"
    "e\"}";
const std::string kVector =
    R"({"version":1,"kdf":"argon2id","salt_b64":"AAECAwQFBgcICQoLDA0ODw==",)"
    R"("nonce_b64":"ZGVmZ2hpamtsbW5v",)"
    R"("ciphertext_b64":"cwACaNZpi8x8CTLZNkRq4coENOfFoadIIs6AyOWFJ7/i9gE0PrY6a5D6sqwp56cG"})";

// n bytes counting up from from, wrapping at 256; counting(100, 12) gives 100 to 111.
Bytes counting(std::uint8_t from, std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(from + i);
  return b;
}

TEST(BackupSeal, MatchesTheKnownAnswer) {
  // Same password, plaintext, salt and nonce as the vector, so the output must match it character
  // for character.
  auto sealed = seal_with(kPassword, kPlaintext, counting(0, 16), counting(100, 12));
  ASSERT_TRUE(sealed) << sealed.error();
  EXPECT_EQ(*sealed, kVector);
  auto opened = backup_unseal(kPassword, kVector);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, kPlaintext);
}

TEST(BackupSeal, RoundTripsWithFreshSaltAndNonce) {
  auto a = backup_seal("pw", "hello");
  auto b = backup_seal("pw", "hello");
  ASSERT_TRUE(a && b);
  auto ja = ordered::parse(*a), jb = ordered::parse(*b);
  EXPECT_NE(ja["salt_b64"], jb["salt_b64"]);
  EXPECT_NE(ja["nonce_b64"], jb["nonce_b64"]);
  // Base64 lengths: a 16-byte salt gives 24 characters, a 12-byte nonce 16.
  EXPECT_EQ(ja["salt_b64"].get<std::string>().size(), 24u);
  EXPECT_EQ(ja["nonce_b64"].get<std::string>().size(), 16u);
  EXPECT_EQ(*backup_unseal("pw", *a), "hello");

  auto empty = backup_seal("", "");
  ASSERT_TRUE(empty);
  // An empty plaintext still yields 16 bytes of ciphertext, encoded as 24 characters, which is the
  // tag alone.
  EXPECT_EQ(ordered::parse(*empty)["ciphertext_b64"].get<std::string>().size(), 24u);
  EXPECT_EQ(*backup_unseal("", *empty), "");
}

// The known vector with fields replaced, or removed where the patch holds null.
std::string patched(const ordered& patch) {
  // merge_patch replaces keys named in the patch and deletes those whose value is null, keeping
  // the rest of the vector intact.
  ordered doc = ordered::parse(kVector);
  doc.merge_patch(patch);
  return doc.dump();
}

TEST(BackupUnseal, ChecksInOrderAndAnswersTheFirstFault) {
  const std::string decrypt_failed =
      "decrypt failed \xE2\x80\x94 wrong password or corrupted backup";
  const std::string nonce16 = "AAECAwQFBgcICQoLDA0ODw==";
  struct Case {
    const char* name;
    std::string blob;
    std::string error;
  };
  // Each case differs from the vector by one or two faults; where there are two, the expected
  // error shows which check runs first: version before kdf, type errors in document order, salt
  // before nonce before ciphertext decoding, ciphertext decoding before the nonce length check,
  // and the salt length only at key derivation.
  const std::vector<Case> cases = {
      {"version 2", patched({{"version", 2}}), "unsupported backup version: 2"},
      {"version 2 before a bad kdf", patched({{"version", 2}, {"kdf", "scrypt"}}),
       "unsupported backup version: 2"},
      {"version as text", patched({{"version", "1"}}),
       "parse blob: invalid type: string \"1\", expected u32"},
      {"negative version", patched({{"version", -1}}),
       "parse blob: invalid value: integer `-1`, expected u32"},
      {"kdf with a capital", patched({{"kdf", "Argon2id"}}), "unsupported kdf: Argon2id"},
      {"missing nonce", patched({{"nonce_b64", nullptr}}), "parse blob: missing field `nonce_b64`"},
      {"duplicate key",
       R"({"version":1,"kdf":"argon2id","kdf":"argon2id","salt_b64":"","nonce_b64":"",)"
       R"("ciphertext_b64":""})",
       "parse blob: duplicate field `kdf`"},
      {"first fault in the text wins", R"({"version":"1","kdf":"argon2id","kdf":"argon2id"})",
       "parse blob: invalid type: string \"1\", expected u32"},
      {"not an object", "[]", "parse blob: invalid type: sequence, expected struct SealedBlob"},
      {"two documents", kVector + " {}",
       "parse blob: parse error at line 1, column 185: syntax error while parsing value - "
       "unexpected '{'; expected end of input"},
      {"line break in salt and nonce",
       patched({{"salt_b64", "AAECAwQF\nBgcICQoLDA0ODw=="}, {"nonce_b64", "ZGVm\nZ2hpamtsbW5v"}}),
       "salt b64: Invalid symbol 10, offset 8."},
      {"line break in nonce", patched({{"nonce_b64", "ZGVm\nZ2hpamtsbW5v"}}),
       "nonce b64: Invalid symbol 10, offset 4."},
      {"non-canonical salt", patched({{"salt_b64", "AAECAwQFBgcICQoLDA0ODx=="}}),
       "salt b64: Invalid last symbol 120, offset 21."},
      {"broken ciphertext", patched({{"ciphertext_b64", "cw=A"}}),
       "ciphertext b64: Invalid padding"},
      {"16-byte nonce", patched({{"nonce_b64", nonce16}}), "bad nonce length: 16"},
      {"16-byte nonce and broken ciphertext",
       patched({{"nonce_b64", nonce16}, {"ciphertext_b64", "a"}}),
       "ciphertext b64: Invalid input length."},
      {"4-byte salt", patched({{"salt_b64", "AAECAw=="}}), "argon2 derive: salt is too short"},
      {"altered ciphertext",
       patched({{"ciphertext_b64",
                 "dwACaNZpi8x8CTLZNkRq4coENOfFoadIIs6AyOWFJ7/i9gE0PrY6a5D6sqwp56cG"}}),
       decrypt_failed},
      {"shorter than the tag", patched({{"ciphertext_b64", "cwACaA=="}}), decrypt_failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = backup_unseal(kPassword, c.blob);
    ASSERT_FALSE(r) << c.blob;
    EXPECT_EQ(r.error(), c.error);
  }
  // A wrong password fails with the same message as a tampered ciphertext, so the error does not
  // tell them apart.
  EXPECT_EQ(backup_unseal("wrong", kVector).error(), decrypt_failed);
}

TEST(BackupUnseal, AcceptsWhiteSpaceOrderAndExtraKeys) {
  ordered doc = ordered::parse(kVector);
  // Fields in reverse order plus an extra object holding its own version key; unknown keys are
  // ignored, including one named like a real field.
  ordered reordered = {{"extra", {{"nested", {1, 2}}, {"version", "ignored"}}},
                       {"ciphertext_b64", doc["ciphertext_b64"]},
                       {"nonce_b64", doc["nonce_b64"]},
                       {"salt_b64", doc["salt_b64"]},
                       {"kdf", "argon2id"},
                       {"version", 1}};
  std::string extra_twice = kVector;
  // Inserted after the opening brace: an unknown key appearing twice, which is accepted, unlike
  // the duplicate kdf refused above.
  extra_twice.insert(1, R"("note":1,"note":[2],)");
  for (const std::string& blob :
       {kVector + "\n", " \t" + reordered.dump(2) + "\r\n", extra_twice}) {
    auto r = backup_unseal(kPassword, blob);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, kPlaintext);
  }
}

TEST(BackupUnseal, RefusesAPlaintextThatIsNotUtf8) {
  // seal_with accepts any bytes; the UTF-8 check happens only after decryption. \xC3 followed by
  // '(' is an invalid two-byte sequence at index 2.
  auto sealed = seal_with("pw", "ok\xC3(", counting(0, 16), counting(0, 12));
  ASSERT_TRUE(sealed);
  EXPECT_EQ(backup_unseal("pw", *sealed).error(),
            "utf8: invalid utf-8 sequence of 1 bytes from index 2");
  // A three-byte sequence cut after two bytes at the end of the text is reported as incomplete
  // rather than invalid.
  auto cut = seal_with("pw", "ok\xE2\x82", counting(0, 16), counting(0, 12));
  EXPECT_EQ(backup_unseal("pw", *cut).error(), "utf8: incomplete utf-8 byte sequence from index 2");
}

}  // namespace
}  // namespace ostrel::backup

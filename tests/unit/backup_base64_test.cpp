/*
 * Checks the backup Base64 codec: standard vectors must round-trip, and every non-canonical input
 * must be refused with an exact error message.
 */
#include <gtest/gtest.h>

#include "backup/base64.hpp"

namespace ostrel::backup {
namespace {

Bytes bytes_of(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

TEST(Base64, RoundTripsTheStandardVectors) {
  // Includes the empty input and two high bytes whose encoding uses + and /, the two symbols
  // outside letters and digits.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    auto back = base64_decode(encoded);
    ASSERT_TRUE(back) << encoded << ": " << back.error();
    EXPECT_EQ(*back, bytes_of(plain));
  }
}

// Errors name the offending character by its byte value and offset, such as 10 for the newline at
// offset 4. Whitespace, the URL-safe '-', missing padding, misplaced '=' and a last symbol with
// nonzero leftover bits are all refused.
TEST(Base64, RefusesAnythingButTheCanonicalForm) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
      {"Zm9v YmFy", "Invalid symbol 32, offset 4."},
      {"Zm9-", "Invalid symbol 45, offset 3."},
      {"Zg=\r", "Invalid symbol 13, offset 3."},
      {"Zm9", "Invalid input length."},
      {"Zg", "Invalid input length."},
      {"Zg=", "Invalid input length."},
      {"Zg=a", "Invalid padding"},
      {"Z===", "Invalid padding"},
      {"Zm8==", "Invalid input length."},
      {"Zm9v====", "Invalid padding"},
      {"=Zm9", "Invalid padding"},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
  };
  for (const auto& [text, error] : cases) {
    auto r = base64_decode(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
}

}  // namespace
}  // namespace ostrel::backup

/*
 * Tests the minisign reader and verifier against signatures made by the real tool: the fixture
 * writes a small release file in a temporary folder and signs it with a fresh key. check runs
 * three steps in order (decode the public key, read the signature text, verify against the
 * BLAKE2b-512 of the bytes) and returns "ok" or the failing step's prefix followed by its error
 * text. The cases cover accepted encodings of the signature file, the verifier's refusals,
 * malformed signature files, and decoding of the compiled-in public key.
 */
#include <gtest/gtest.h>

#include "../support/minisign_tool.hpp"
#include "backup/base64.hpp"
#include "temp_dir.hpp"
#include "updater/minisign.hpp"
#include "updater/release_trust.hpp"

namespace ostrel::updater {
namespace {

namespace fs = std::filesystem;
using testing::MinisignKey;
using testing::read_file;
using testing::write_file;

std::string base64_encode(std::string_view in) {
  return backup::base64_encode(backup::Bytes(in.begin(), in.end()));
}

std::string base64_decode(std::string_view in) {
  auto bytes = backup::base64_decode(in).value();
  return std::string(bytes.begin(), bytes.end());
}

// Replaces line `index` (0-based) of a signature text.
std::string with_line(const std::string& text, std::size_t index, const std::string& line) {
  // Only lines ending in '\n' are kept, so text after the last newline is dropped; the result
  // always ends with a newline.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  // index must be less than the number of lines found.
  lines[index] = line;
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

std::string line_of(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  // Skips index newlines; line_of(text, 1) is the text between the first and second '\n'.
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// One release file, signed by the real tool, and the outcome of checking a signature text.
class Minisign : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(file, "release bytes \x01\x02\x03");
    sig_text = read_file(key.sign(file));
  }

  std::string check(const std::string& sig, const std::string& pub, const std::string& bytes) {
    auto k = decode_public_key(pub);
    if (!k) return "key: " + k.error();
    auto s = read_signature_file(sig);
    if (!s) return "read: " + s.error();
    auto ok = verify_minisign(*k, *s, blake2b512(bytes));
    return ok ? "ok" : "verify: " + ok.error();
  }
  std::string check(const std::string& sig) {
    return check(sig, key.public_key(), read_file(file));
  }

  TempDir dir;
  MinisignKey key{dir.path};
  fs::path file = dir.path / "ostrel";
  std::string sig_text;
};

TEST_F(Minisign, PrehashedSignatureOfTheToolVerifies) {
  EXPECT_EQ(base64_decode(line_of(sig_text, 1)).substr(0, 2), "ED");
  EXPECT_EQ(check(sig_text), "ok");
  auto s = read_signature_file(sig_text);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->trusted_comment, "timestamp:1 file:release");
}

TEST_F(Minisign, OtherFormsOfTheSameFileAreRead) {
  // Accepts the whole file Base64-encoded, with surrounding whitespace, with CRLF line ends, and
  // with an extra trailing line.
  EXPECT_EQ(check(base64_encode(sig_text)), "ok");
  EXPECT_EQ(check("\n  " + base64_encode(sig_text) + "\r\n"), "ok");
  std::string crlf;
  for (char c : sig_text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(check(crlf), "ok");
  EXPECT_EQ(check(sig_text + "extra line\n"), "ok");
}

TEST_F(Minisign, RefusalsCarryTheVerifierReasons) {
  const std::string failed = "verify: The signature verification failed";
  EXPECT_EQ(check(sig_text, key.public_key(), read_file(file) + "x"), failed);
  // Editing only the trusted comment line is enough to make verification fail.
  EXPECT_EQ(check(with_line(sig_text, 2, "trusted comment: timestamp:2 file:release")), failed);

  MinisignKey other(dir.path, "other");
  EXPECT_EQ(check(sig_text, other.public_key(), read_file(file)),
            "verify: The signature was created with a different key than the one provided");

  write_file(dir.path / "legacy", read_file(file));
  // The second argument to sign asks the tool for the legacy form, which verification refuses by
  // its algorithm.
  std::string legacy = read_file(key.sign(dir.path / "legacy", true));
  EXPECT_EQ(check(legacy), "verify: Unexpected signature algorithm");
}

TEST_F(Minisign, MalformedSignatureFiles) {
  const std::string bad = "read: Invalid encoding in minisign data";
  std::string raw_sig = base64_decode(line_of(sig_text, 1));
  std::string other_algo = raw_sig;
  other_algo[1] = 'X';
  // Each case breaks one thing: empty input, no newline after the third line, a trailing space on
  // the signature line, a signature cut to 73 bytes, no space after the colon of the trusted
  // comment, a short global signature, or a changed algorithm byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", bad},
      {line_of(sig_text, 0) + "\n" + line_of(sig_text, 1) + "\n" + line_of(sig_text, 2), bad},
      {with_line(sig_text, 1, line_of(sig_text, 1) + " "), bad},
      {with_line(sig_text, 1, base64_encode(raw_sig.substr(0, 73))), bad},
      {with_line(sig_text, 2, "trusted comment:x"), bad},
      {with_line(sig_text, 3, base64_encode("short")), bad},
      {with_line(sig_text, 1, base64_encode(other_algo)),
       "read: This signature algorithm is not supported by this implementation"},
      // A Base64 form that does not decode to a signature gives the reason of that form.
      {base64_encode("not a signature"), bad},
  };
  for (const auto& [sig, want] : cases) EXPECT_EQ(check(sig), want) << sig;
}

TEST(MinisignKey, PublicKeyDecoding) {
  auto compiled = decode_public_key(UPDATE_PUBLIC_KEY);
  EXPECT_TRUE(compiled) << compiled.error();
  std::string raw = base64_decode(UPDATE_PUBLIC_KEY);
  // A decoded key cut to 41 bytes is refused as invalid encoding.
  EXPECT_EQ(decode_public_key(base64_encode(raw.substr(0, 41))).error(),
            "Invalid encoding in minisign data");
  EXPECT_EQ(decode_public_key("not base64!").error(), "Invalid encoding in minisign data");
  // Changing the first decoded byte of the key gives the unsupported-algorithm error instead.
  raw[0] = 'F';
  EXPECT_EQ(decode_public_key(base64_encode(raw)).error(),
            "This signature algorithm is not supported by this implementation");
}

}  // namespace
}  // namespace ostrel::updater

/*
 * Reads minisign keys and signature files and checks signatures with OpenSSL's Ed25519.
 * decode_public_key and read_signature_file turn Base64 into fixed-size byte arrays, with
 * parse_candidate handling the four-line signature layout. verify_minisign then checks the key id
 * and requires the prehashed kind. It verifies both the signature over the BLAKE2b-512 digest that
 * blake2b512 computes and the global signature over the signature and trusted comment.
 */
#include "updater/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "backup/base64.hpp"
#include "json/utf8.hpp"

namespace ostrel::updater {

namespace {

constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUnsupportedAlgorithm =
    "This signature algorithm is not supported by this implementation";
constexpr std::string_view kVerificationFailed = "The signature verification failed";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& out, std::string_view from) {
  // Copies exactly N bytes; the caller must pass at least that many, which the size checks before
  // each call ensure.
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, out.begin());
}

std::optional<std::string> base64_decode_strict(std::string_view text) {
  auto bytes = backup::base64_decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// Lines end at LF; a CR before the LF is dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

Result<MinisignSignature, std::string> parse_candidate(std::string_view text) {
  auto lines = split_lines(text);
  if (lines.size() < 4) return fail(std::string(kInvalidEncoding));
  auto sig = base64_decode_strict(lines[1]);
  auto global = base64_decode_strict(lines[3]);
  // The decoded signature is 2 algorithm bytes, an 8-byte key id and 64 signature bytes, 74 in
  // all; the global signature is 64 bytes.
  if (!sig || sig->size() != 74 || !global || global->size() != 64 ||
      !lines[2].starts_with(kTrustedPrefix)) {
    return fail(std::string(kInvalidEncoding));
  }
  // The algorithm is checked after the sizes, so a malformed blob reports bad encoding rather than
  // an unsupported algorithm.
  if ((*sig)[0] != 'E' || ((*sig)[1] != 'd' && (*sig)[1] != 'D')) {
    return fail(std::string(kUnsupportedAlgorithm));
  }
  MinisignSignature out;
  out.prehashed = (*sig)[1] == 'D';
  copy_bytes(out.key_id, std::string_view(*sig).substr(2, 8));
  copy_bytes(out.signature, std::string_view(*sig).substr(10, 64));
  out.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(out.global_signature, *global);
  return out;
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool ed25519_verify(const std::array<std::uint8_t, 32>& key,
                    const std::array<std::uint8_t, 64>& signature,
                    std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // Ed25519 is a one-shot scheme, so the init gets no digest and the whole message goes to
  // EVP_DigestVerify.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(),
                          message.size()) == 1;
}

}  // namespace

Result<MinisignPublicKey, std::string> decode_public_key(std::string_view base64) {
  auto raw = base64_decode_strict(base64);
  if (!raw || raw->size() != 42) return fail(std::string(kInvalidEncoding));
  if ((*raw)[0] != 'E' || ((*raw)[1] != 'd' && (*raw)[1] != 'D')) {
    return fail(std::string(kUnsupportedAlgorithm));
  }
  MinisignPublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Result<MinisignSignature, std::string> read_signature_file(std::string_view bytes) {
  std::string text = sanitize_utf8(bytes);
  auto first = parse_candidate(text);
  // The text is tried as Base64 of the text only when it fails to parse directly.
  if (first) return first;

  constexpr std::string_view blanks = " \t\n\r\f\v";
  std::string_view trimmed = text;
  // An all-blank text gives npos from both searches; the min and the +1 (npos+1 wraps to 0) then
  // both leave an empty view.
  trimmed.remove_prefix(std::min(trimmed.size(), trimmed.find_first_not_of(blanks)));
  trimmed = trimmed.substr(0, trimmed.find_last_not_of(blanks) + 1);
  auto decoded = base64_decode_strict(trimmed);
  // If the fallback also fails to decode, the caller sees the first parse's error.
  if (!decoded || !is_valid_utf8(*decoded)) return first;
  return parse_candidate(*decoded);
}

Result<Unit, std::string> verify_minisign(const MinisignPublicKey& key,
                                          const MinisignSignature& sig,
                                          const Blake2bDigest& digest) {
  if (sig.key_id != key.key_id) {
    return fail(
        std::string("The signature was created with a different key than the one provided"));
  }
  // Signatures over the file itself are refused; only the prehashed form over the 64-byte digest
  // is accepted.
  if (!sig.prehashed) return fail(std::string("Unexpected signature algorithm"));
  if (!ed25519_verify(key.key, sig.signature, digest))
    return fail(std::string(kVerificationFailed));
  // The global message is the 64 signature bytes followed by the trusted comment's bytes, with no
  // separator.
  std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
  global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (!ed25519_verify(key.key, sig.global_signature, global)) {
    return fail(std::string(kVerificationFailed));
  }
  return Unit{};
}

Blake2bDigest blake2b512(std::string_view bytes) {
  Blake2bDigest out{};
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_blake2b512(), nullptr);
  return out;
}

}  // namespace ostrel::updater

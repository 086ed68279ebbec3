/*
 * Decodes base64 or quoted-printable bodies with a single GMime decode step, and copies every
 * other encoding through unchanged.
 */
#include "parser/transfer_decode.hpp"

#include "parser/gmime_support.hpp"
#include "parser/header_block.hpp"

namespace ostrel::parser {

std::string transfer_decode(std::string_view body, std::string_view encoding) {
  // The name is trimmed and lowercased, so " Base64 " still matches.
  std::string enc = to_lower(trim(encoding));
  bool base64 = enc == "base64";
  bool qp = enc == "quoted-printable";
  if (!base64 && !qp) return std::string(body);
  // The buffer is the input size plus 4, with fresh state and save, then cut to the byte count the
  // decoder returns.
  std::string out(body.size() + 4, '\0');
  int state = 0;
  guint32 save = 0;
  auto in = reinterpret_cast<const unsigned char*>(body.data());
  auto dst = reinterpret_cast<unsigned char*>(out.data());
  size_t n = base64 ? g_mime_encoding_base64_decode_step(in, body.size(), dst, &state, &save)
                    : g_mime_encoding_quoted_decode_step(in, body.size(), dst, &state, &save);
  out.resize(n);
  return out;
}

}  // namespace ostrel::parser

/*
 * Encodes the bodies of single MIME parts and decodes strict Base64. choose_encoding inspects the
 * raw bytes and picks 7bit, quoted-printable or base64. quoted_printable adds soft line breaks,
 * base64_lines wraps for bodies and base64_encode writes one line. encode_group is the
 * three-bytes-to-four-symbols step both Base64 encoders share, and base64_decode_strict rejects
 * rather than repairs irregular input.
 */
#include "smtp/transfer_encoding.hpp"

#include <array>

namespace ostrel::smtp {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789ABCDEF";

// Compares each stretch between LFs, and the tail after the last one, with 75 characters.
bool has_long_line(std::string_view b) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '\n') continue;
    if (i - last > 75) return true;
    last = i;
  }
  return b.size() - last > 75;
}

bool has_8bit(std::string_view b) {
  for (char c : b) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Counts control bytes other than tab, line-end bytes included, and each byte from 0x7F up.
std::size_t count_unprintable(std::string_view b) {
  std::size_t n = 0;
  for (char ch : b) {
    auto c = static_cast<unsigned char>(ch);
    n += (c <= 0x08) || (c >= 0x0A && c <= 0x1F) || c >= 0x7F;
  }
  return n;
}

std::array<int, 256> decode_table() {
  std::array<int, 256> t;
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}

std::string symbol_error(std::string_view what, unsigned char byte, std::size_t index) {
  return std::string(what) + " " + std::to_string(byte) + ", offset " + std::to_string(index) + ".";
}

// Packs up to three bytes into 24 bits and emits four symbols, with "=" for each missing byte;
// "Ma" gives "TWE=".
void encode_group(std::string& out, const unsigned char* p, std::size_t n) {
  unsigned v = p[0] << 16 | (n > 1 ? p[1] << 8 : 0) | (n > 2 ? p[2] : 0);
  out.push_back(kAlphabet[v >> 18 & 63]);
  out.push_back(kAlphabet[v >> 12 & 63]);
  out.push_back(n > 1 ? kAlphabet[v >> 6 & 63] : '=');
  out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
}

}  // namespace

std::string_view encoding_name(TransferEncoding e) {
  switch (e) {
    case TransferEncoding::SevenBit:
      return "7bit";
    case TransferEncoding::QuotedPrintable:
      return "quoted-printable";
    case TransferEncoding::Base64:
      return "base64";
  }
  return "base64";
}

TransferEncoding choose_encoding(std::string_view bytes, bool is_attachment) {
  bool eight = has_8bit(bytes);
  // NUL is not 7bit data (servers drop or refuse it), so such bytes are encoded.
  bool nul = bytes.find('\0') != std::string_view::npos;
  if (!eight && !nul && !has_long_line(bytes)) return TransferEncoding::SevenBit;
  if (is_attachment && eight) return TransferEncoding::Base64;
  // More than a third unprintable bytes picks base64, e.g. 34 of 100 bytes; below that
  // quoted-printable keeps most text readable.
  if (count_unprintable(bytes) > bytes.size() / 3) return TransferEncoding::Base64;
  return TransferEncoding::QuotedPrintable;
}

std::string quoted_printable(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  std::size_t line = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') {
      out += "\r\n";
      line = 0;
      ++i;
      continue;
    }
    bool line_ends =
        i + 1 == b.size() || (b[i + 1] == '\r' && i + 2 < b.size() && b[i + 2] == '\n');
    char token[3];
    std::size_t len = 1;
    bool literal = (c >= 0x20 && c <= 0x7E && c != '=') || c == '\t';
    // A space or tab right before a line break or at the very end is written as =20 or =09, since
    // trailing white space may be stripped in transit.
    if (literal && (c == ' ' || c == '\t') && line_ends) literal = false;
    if (literal) {
      token[0] = static_cast<char>(c);
    } else {
      token[0] = '=';
      token[1] = kHex[c >> 4];
      token[2] = kHex[c & 15];
      len = 3;
    }
    // The last token before a line break may use the 76th column; others leave it for "=".
    std::size_t limit = line_ends ? 76 : 75;
    // With 74 characters on the line, a mid-line "=3D" would reach 77 > 75, so "=\r\n" goes out
    // first and the token starts the new line.
    if (line + len > limit) {
      out += "=\r\n";
      line = 0;
    }
    out.append(token, len);
    line += len;
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    encode_group(out, p + i, std::min<std::size_t>(3, bytes.size() - i));
  }
  return out;
}

std::string base64_lines(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / 57 * 2);
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Every 57 input bytes make one 76-symbol line.
    if (i && i % 57 == 0) out += "\r\n";
    encode_group(out, p + i, std::min<std::size_t>(3, bytes.size() - i));
  }
  return out;
}

Result<std::string, std::string> base64_decode_strict(std::string_view text) {
  static const std::array<int, 256> table = decode_table();
  std::size_t symbols = text.size();
  while (symbols > 0 && text[symbols - 1] == '=') --symbols;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (table[c] < 0 && !(c == '=' && i >= symbols))
      return fail(symbol_error("Invalid symbol", c, i));
  }
  // One leftover symbol holds only 6 bits, less than a byte, so lengths of 4n+1 cannot decode.
  if (symbols % 4 == 1) return fail("Invalid input length: " + std::to_string(text.size()));
  std::size_t pad = text.size() - symbols;
  std::size_t want = symbols % 4 == 0 ? 0 : 4 - symbols % 4;
  if (pad != want) return fail(std::string("Invalid padding"));
  if (symbols % 4) {
    auto last = static_cast<unsigned char>(text[symbols - 1]);
    // Two leftover symbols carry 12 bits of which 8 are used, three carry 18 of which 16 are used;
    // the unused low 4 or 2 bits of the last symbol must be zero. For "TWE=", 'E' is 4 and 4 & 3
    // is 0, so it passes.
    int stray = symbols % 4 == 2 ? 0x0F : 0x03;
    if (table[last] & stray) return fail(symbol_error("Invalid last symbol", last, symbols - 1));
  }
  std::string out;
  out.reserve(symbols / 4 * 3 + 2);
  unsigned acc = 0;
  int bits = 0;
  // Six bits are shifted in per symbol and a byte is emitted whenever eight are pending; older
  // high bits in acc are masked off.
  for (std::size_t i = 0; i < symbols; ++i) {
    acc = acc << 6 | static_cast<unsigned>(table[static_cast<unsigned char>(text[i])]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(acc >> bits & 0xFF));
    }
  }
  return out;
}

}  // namespace ostrel::smtp

#pragma once
// The transfer encodings of single parts, the rule that picks one, and the strict Base64
// decoder for attachment data.

#include <string>
#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::smtp {

enum class TransferEncoding { SevenBit, QuotedPrintable, Base64 };

std::string_view encoding_name(TransferEncoding e);  // "7bit", "quoted-printable", "base64"

// Picks the encoding from the bytes as given (before any line-end repair). Attachments with
// 8-bit bytes always get base64; texts may get quoted-printable.
TransferEncoding choose_encoding(std::string_view bytes, bool is_attachment);

std::string quoted_printable(std::string_view bytes);
// 76 characters a line, CRLF between lines, none after the last.
std::string base64_lines(std::string_view bytes);
// One line, padded.
std::string base64_encode(std::string_view bytes);

// Standard alphabet, padding required, no white space, no stray bits. Fails with
// "Invalid symbol {byte}, offset {index}.", "Invalid input length: {length}",
// "Invalid last symbol {byte}, offset {index}." or "Invalid padding".
Result<std::string, std::string> base64_decode_strict(std::string_view text);

}  // namespace ostrel::smtp

#pragma once
// Writing header values: folding at 76 characters, RFC 2047 encoded words for texts that are not
// plain ASCII, display names by their class, and RFC 2231 file names.

#include <string>
#include <string_view>
#include <vector>

#include "smtp/mailbox.hpp"

namespace ostrel::smtp {

// Subject, Content-ID, media types: words split at blanks; runs of words with NUL, CR, LF or
// 8-bit bytes become encoded words.
std::string write_plain_text(std::string_view header_name, std::string_view text);

// From, To, Cc, Reply-To: ", " between mailboxes; addresses never fold.
std::string write_mailbox_list(std::string_view header_name, const std::vector<Mailbox>& list);

// Content-Disposition of a file part: "attachment; filename=…" in the form the name needs.
std::string write_attachment_disposition(std::string_view filename);

}  // namespace ostrel::smtp

#pragma once
// The two body conversions of the reader's view, each one pass over the bytes of its input.
// Bytes they do not name are copied unchanged, so valid UTF-8 stays valid UTF-8.

#include <string>
#include <string_view>

namespace ostrel::parser {

// "<html><body>" + the text with LF as "<br/>", CR dropped and "<" as "&lt;" + "</body></html>".
std::string plain_text_to_html(std::string_view text);

// The words of the document outside tags, comments and the head section, one blank where the
// source had white space between words, a line feed per line break and closing paragraph tag;
// character references are decoded.
std::string html_to_plain_text(std::string_view html);

// Appends one word (a blank first when `leading_space`), decoding it when it is a complete
// numeric or named character reference.
void append_text_token(std::string& out, std::string_view token, bool leading_space);

}  // namespace ostrel::parser

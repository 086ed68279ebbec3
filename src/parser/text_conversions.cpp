/*
 * Implements the two body conversions. plain_text_to_html is a single escape-and-wrap pass.
 * html_to_plain_text runs the HtmlToText state machine byte by byte. The machine tracks whether it
 * is inside a tag, a comment or the head section, and keeps the current word as an index range
 * into the input. Each finished word goes through append_text_token, which decodes a complete
 * numeric reference through numeric_reference and append_code_point, or a named reference through
 * lookup_named_reference. White space collapses into one pending blank, dropped at line start; br
 * and closing p tags write line feeds.
 */
#include "parser/text_conversions.hpp"

#include <cstdint>
#include <optional>

#include "parser/header_block.hpp"
#include "parser/named_references.hpp"

namespace ostrel::parser {

std::string plain_text_to_html(std::string_view text) {
  std::string out;
  // The reserve is only an estimate: input plus an eighth, plus 32 for the wrapper. An 800-byte
  // text reserves 932 bytes, and the string still grows as needed.
  out.reserve(text.size() + text.size() / 8 + 32);
  out += "<html><body>";
  for (char c : text) {
    switch (c) {
      case '\n':
        out += "<br/>";
        break;
      case '\r':
        // Dropping CR makes a CRLF pair yield a single <br/>.
        break;
      case '<':
        out += "&lt;";
        break;
      default:
        out += c;
    }
  }
  out += "</body></html>";
  return out;
}

namespace {

void append_code_point(std::string& out, std::uint32_t cp) {
  // Surrogates and values past U+10FFFF become U+FFFD, so the output stays valid UTF-8.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  // Standard UTF-8 by range. For U+00E9: 0xC0|(0xE9>>6)=0xC3 and 0x80|(0xE9&0x3F)=0xA9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int digit_value(char c, unsigned base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  // Letters count only when the base allows them, so 'a' in base 10 gives -1.
  return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// The value of "#123" or "#x1F" (without "&" and ";"); none when malformed, zero or too large.
std::optional<std::uint32_t> numeric_reference(std::string_view body) {
  // Requiring at least two bytes guarantees digits[0] exists below.
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  unsigned base = 10;
  std::string_view digits = body.substr(1);
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int d = digit_value(c, base);
    if (d < 0) return std::nullopt;
    value = value * base + static_cast<unsigned>(d);
    // The check runs at every step, so the 64-bit accumulator cannot overflow on long digit
    // strings. Values between 0x110000 and 0xFFFFFFFF pass here and become U+FFFD in
    // append_code_point.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  // "&#0;" is rejected and stays in the output as literal text.
  if (value == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

void append_text_token(std::string& out, std::string_view token, bool leading_space) {
  if (leading_space) out += ' ';
  // Only a whole token can be a reference, at least three bytes like "&x;". For example, "&#65;"
  // has body "#65", gives 65 and appends "A".
  if (token.size() >= 3 && token.front() == '&' && token.back() == ';') {
    std::string_view body = token.substr(1, token.size() - 2);
    if (body.front() == '#') {
      if (auto cp = numeric_reference(body)) {
        append_code_point(out, *cp);
        return;
      }
    } else if (body.size() >= 2 && body.size() <= 31) {
      if (auto text = lookup_named_reference(body)) {
        out += *text;
        return;
      }
    }
  }
  // Anything not decoded, including malformed references, is copied as it stands.
  out += token;
}

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class HtmlToText {
 public:
  // s_ is a view, so the input must outlive the converter; run() is meant to be called once.
  explicit HtmlToText(std::string_view html) : s_(html) { out_.reserve(html.size() / 2); }

  std::string run() {
    for (i_ = 0; i_ < s_.size(); ++i_) {
      if (in_comment_) {
        comment_byte(s_[i_]);
      } else {
        byte(s_[i_]);
      }
    }
    // A word still open at the end is flushed unless the input ended inside a tag, comment or
    // head.
    if (in_word_ && !in_tag_ && !in_comment_ && !in_head_) write_word();
    return std::move(out_);
  }

 private:
  bool outside() const { return !in_tag_ && !in_head_; }

  void write_word() {
    append_text_token(out_, s_.substr(word_begin_, word_end_ - word_begin_),
                      pending_space_ && !line_start_);
    pending_space_ = false;
    line_start_ = false;
    in_word_ = false;
  }

  void line_feed() {
    out_ += '\n';
    line_start_ = true;
    pending_space_ = false;
  }

  void start_or_extend_word() {
    if (!in_word_) {
      in_word_ = true;
      word_begin_ = i_;
      // Words inside a tag are counted so tag_end can tell a bare tag name from one carrying
      // attributes.
      if (in_tag_) ++tag_words_;
    }
    word_end_ = i_ + 1;
  }

  void tag_end() {
    in_tag_ = false;
    in_word_ = false;
    // Only one-word tags are interpreted, so "<br class=x>" writes nothing. In "<br/>" the slash
    // comes after the name, so closing_ stays false and a line feed is written.
    if (tag_words_ != 1) return;
    std::string_view word = s_.substr(word_begin_, word_end_ - word_begin_);
    if (iequals(word, "br")) {
      line_feed();
    } else if (iequals(word, "p")) {
      if (closing_) line_feed();
    } else if (iequals(word, "head")) {
      // "<head>" starts skipping and "</head>" ends it; while it is set, outside() is false and no
      // words are written.
      in_head_ = !closing_;
    }
  }

  void byte(char c) {
    if (is_space(c)) {
      if (in_tag_ || in_head_) {
        in_word_ = false;
      } else {
        if (in_word_) write_word();
        pending_space_ = true;
      }
    } else if (c == '<') {
      // A tag ends the current word without adding a blank, so "a<b>c" gives "ac".
      if (outside() && in_word_) write_word();
      in_tag_ = true;
      closing_ = false;
      tag_words_ = 0;
      in_word_ = false;
    } else if (c == '>' && in_tag_) {
      tag_end();
    } else if (c == '/' && in_tag_) {
      // A slash before the tag name marks a closing tag; after the name it is ignored.
      if (tag_words_ == 0) closing_ = true;
    } else if (c == '!' && in_tag_ && tag_words_ == 0 && s_.substr(i_ + 1, 2) == "--") {
      in_comment_ = true;
      dashes_ = 0;
    } else if (c == ';' && outside() && in_word_) {
      word_end_ = i_ + 1;
      write_word();
    } else if (c == '&' && outside() && in_word_) {
      // '&' starts a new token, so "a&amp;" becomes "a" followed by a decodable "&amp;", with no
      // blank between.
      write_word();
      start_or_extend_word();
    } else {
      start_or_extend_word();
    }
  }

  void comment_byte(char c) {
    if (c == '-') {
      ++dashes_;
    } else if (c == '>') {
      // A comment closes only when exactly two dashes precede '>'; "--->" counts three and does
      // not close it.
      if (dashes_ == 2) {
        in_comment_ = false;
        // Clears the tag state that the '<' opening the comment had set.
        in_tag_ = false;
        in_word_ = false;
      }
      dashes_ = 0;
    } else {
      dashes_ = 0;
    }
  }

  std::string_view s_;
  std::string out_;
  std::size_t i_ = 0;
  bool in_tag_ = false, in_comment_ = false, in_head_ = false;
  bool in_word_ = false;
  std::size_t word_begin_ = 0, word_end_ = 0;
  bool pending_space_ = false, line_start_ = true, closing_ = false;
  int tag_words_ = 0;
  int dashes_ = 0;
};

}  // namespace

std::string html_to_plain_text(std::string_view html) {
  return HtmlToText(html).run();
}

}  // namespace ostrel::parser

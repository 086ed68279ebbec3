/*
 * Builds folded header values for outgoing mail, returning only the value without the header name.
 * A Line accumulates the output and tracks the current line's length, counting from just after
 * "Name: ". It decides where blanks, CRLF-space folds and RFC 2047 encoded words go, so that lines
 * stay within 76 characters where the content allows. write_plain_text splits text at blanks and
 * encodes runs of words that need it. write_mailbox_list classifies each display name as atom,
 * quoted or encoded. write_attachment_disposition picks a single quoted name, split quoted
 * sections, or percent-encoded RFC 2231 sections.
 */
#include "smtp/header_writer.hpp"

#include "smtp/transfer_encoding.hpp"

namespace ostrel::smtp {

namespace {

constexpr std::size_t kMaxLine = 76;
constexpr std::string_view kWordOpen = "=?utf-8?b?";
constexpr std::string_view kWordClose = "?=";

// The value being written and the length of its current line, which starts after "Name: ".
class Line {
 public:
  // The +2 counts the ": " written before the value, e.g. "Subject" starts len_ at 9.
  explicit Line(std::string_view header_name) : len_(header_name.size() + 2) {}

  bool at_start() const { return !started_; }

  // Appends `w`, after a blank unless it is the first token; with `foldable` the blank becomes
  // a fold when the word would take the line past the limit.
  void word(std::string_view w, bool foldable) {
    if (at_start()) {
      append(w);
      return;
    }
    // Empty words never fold. A fold replaces the blank, so its leading space serves as the
    // separator: with len_ at 70, a 6-byte word needs 77 > 76 and folds.
    if (foldable && !w.empty() && len_ + 1 + w.size() > kMaxLine) {
      fold();
    } else {
      append(" ");
    }
    append(w);
  }
  void raw(std::string_view s) { append(s); }
  void fold() {
    out_ += "\r\n ";
    // A continuation line starts with one space, so its length restarts at 1.
    len_ = 1;
  }
  // Encoded words for `text`, each holding whole characters, as many as fit on its line.
  void encoded(std::string_view text) {
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
      // Decided before any fold: a blank is only needed when something already precedes the first
      // encoded word on this line.
      bool blank = !at_start();
      if (!first) fold();
      std::size_t take = fitting(text.substr(pos), blank && first);
      // Nothing fits after the blank on the current line, so the first word moves to a fresh line
      // instead.
      if (take == 0 && first && blank) {
        fold();
        take = fitting(text.substr(pos), false);
      } else if (blank && first) {
        append(" ");
      }
      // Taking at least one whole character guarantees progress when nothing fits, e.g. a first
      // word on a line that is already near or past the limit.
      if (take == 0) take = char_length(text, pos);
      append(kWordOpen);
      append(base64_encode(text.substr(pos, take)));
      append(kWordClose);
      pos += take;
      first = false;
    }
  }

  std::string take() { return std::move(out_); }
  std::size_t length() const { return len_; }

 private:
  static std::size_t char_length(std::string_view s, std::size_t pos) {
    // Counts the lead byte plus any following continuation bytes (10xxxxxx), so a cut never splits
    // a UTF-8 sequence.
    std::size_t n = 1;
    while (pos + n < s.size() && (static_cast<unsigned char>(s[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
  }
  // How many bytes of whole characters fit as one encoded word on the current line.
  std::size_t fitting(std::string_view s, bool with_blank) const {
    // The wrapper costs 12 characters: 10 for the opening and 2 for the closing "?=".
    std::size_t used = len_ + (with_blank ? 1 : 0) + kWordOpen.size() + kWordClose.size();
    if (used >= kMaxLine) return 0;
    // Base64 turns each 3 bytes into 4 characters, so the room left is rounded down to whole
    // groups of 4. After a fold len_ is 1, used is 13, room is 63, which gives 15 groups and 45
    // source bytes.
    std::size_t max_bytes = (kMaxLine - used) / 4 * 3;
    std::size_t n = 0;
    while (n < s.size()) {
      std::size_t c = char_length(s, n);
      if (n + c > max_bytes) break;
      n += c;
    }
    return n;
  }
  void append(std::string_view s) {
    started_ = true;
    out_ += s;
    len_ += s.size();
  }

  std::string out_;
  std::size_t len_;
  bool started_ = false;
};

bool needs_encoding(std::string_view word) {
  for (char ch : word) {
    auto c = static_cast<unsigned char>(ch);
    // NUL, CR and LF can't appear raw in a header, and any byte from 0x80 up marks non-ASCII text.
    if (c == 0 || c == '\r' || c == '\n' || c >= 0x80) return true;
  }
  return false;
}

std::vector<std::string_view> split_blanks(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    std::size_t sp = text.find(' ', start);
    // Consecutive blanks yield empty words, and the last piece runs to the end because substr
    // clamps the npos-based length.
    words.push_back(text.substr(start, sp - start));
    if (sp == std::string_view::npos) return words;
    start = sp + 1;
  }
}

void plain_text(Line& line, std::string_view text) {
  auto words = split_blanks(text);
  for (std::size_t i = 0; i < words.size();) {
    if (!needs_encoding(words[i])) {
      line.word(words[i], true);
      ++i;
      continue;
    }
    // The run keeps its inner blanks inside the encoded text.
    std::size_t j = i;
    while (j < words.size() && needs_encoding(words[j])) ++j;
    // The words are views into one text, so the span from the first word's start to the last
    // word's end keeps the original blanks, e.g. in "a Grüße Köln b" the run is "Grüße Köln".
    const char* begin = words[i].data();
    const char* end = words[j - 1].data() + words[j - 1].size();
    line.encoded(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    i = j;
  }
}

enum class NameClass { Atom, Quoted, Encoded };

NameClass classify(std::string_view name) {
  bool quoted = false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    bool atom = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_';
    if (atom) continue;
    if (c == ' ' || c == '"' || c == '\\') {
      quoted = true;
      continue;
    }
    // Any character outside the atom set, blank, quote and backslash sends the whole name to
    // encoded words, even if it also holds quotes.
    return NameClass::Encoded;
  }
  return quoted ? NameClass::Quoted : NameClass::Atom;
}

std::string escape_quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  for (char c : s) {
    // Quote and backslash are preceded by a backslash so they survive inside the surrounding
    // quotes.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

void display_name(Line& line, std::string_view name) {
  switch (classify(name)) {
    case NameClass::Atom:
      line.word(name, false);
      break;
    // Not folded inside the quotes: GMime keeps such a fold as part of the name.
    case NameClass::Quoted:
      line.word("\"" + escape_quoted(name) + "\"", false);
      break;
    case NameClass::Encoded:
      line.encoded(name);
      break;
  }
}

bool is_printable_ascii(std::string_view s) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool is_attr_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// filename*0*=utf-8''…; sections end once their line reaches 61 characters, at whole
// characters so that every section decodes on its own.
void extended_filename(Line& line, std::string_view name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::size_t pos = 0;
  // The section == 0 condition forces at least one pass, and each section starts on its own folded
  // line.
  for (int section = 0; pos < name.size() || section == 0; ++section) {
    if (section) line.raw(";");
    line.fold();
    // Only section 0 carries the charset and an empty language, "utf-8''". Later sections continue
    // the percent-encoded bytes.
    line.raw("filename*" + std::to_string(section) + "*=" + (section ? "" : "utf-8''"));
    // The length is checked before each character, so a line can pass 61 by one character's
    // encoding, which is up to 12 characters for a 4-byte character.
    while (pos < name.size() && line.length() < 61) {
      std::size_t n = 1;
      while (pos + n < name.size() && (static_cast<unsigned char>(name[pos + n]) & 0xC0) == 0x80)
        ++n;
      std::string piece;
      for (std::size_t k = pos; k < pos + n; ++k) {
        auto c = static_cast<unsigned char>(name[k]);
        if (is_attr_char(c)) {
          piece.push_back(static_cast<char>(c));
        } else {
          // Every byte outside the attribute characters becomes %XX in upper-case hex, e.g. a
          // space becomes %20 and é becomes %C3%A9.
          piece += {'%', hex[c >> 4], hex[c & 15]};
        }
      }
      line.raw(piece);
      pos += n;
    }
  }
}

}  // namespace

std::string write_plain_text(std::string_view header_name, std::string_view text) {
  Line line(header_name);
  plain_text(line, text);
  return line.take();
}

std::string write_mailbox_list(std::string_view header_name, const std::vector<Mailbox>& list) {
  Line line(header_name);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The comma goes directly after the previous mailbox, and the next word adds the blank, giving
    // ", ".
    if (i) line.raw(",");
    const Mailbox& m = list[i];
    if (!m.name) {
      // Addresses are written unfoldable, so a long one can run past 76 characters.
      line.word(m.address, false);
      continue;
    }
    display_name(line, *m.name);
    line.word("<" + m.address + ">", false);
  }
  return line.take();
}

std::string write_attachment_disposition(std::string_view filename) {
  Line line("Content-Disposition");
  line.raw("attachment;");
  // Any byte outside printable ASCII, control characters included, selects the percent-encoded RFC
  // 2231 form.
  if (!is_printable_ascii(filename)) {
    extended_filename(line, filename);
  } else if (filename.size() <= 31) {
    line.word("filename=\"" + escape_quoted(filename) + "\"", false);
  } else {
    // Longer printable names are cut every 60 bytes into quoted filename*N sections, each on its
    // own folded line, e.g. 130 bytes give sections of 60, 60 and 10. Escaping happens per
    // section, so a section can grow past 60 characters.
    for (std::size_t pos = 0, section = 0; pos < filename.size(); pos += 60, ++section) {
      if (section) line.raw(";");
      line.fold();
      line.raw("filename*" + std::to_string(section) + "=\"" +
               escape_quoted(filename.substr(pos, 60)) + "\"");
    }
  }
  return line.take();
}

}  // namespace ostrel::smtp

/*
 * Parses one IMAP server response from the front of a buffer with a recursive-descent Parser that
 * moves a cursor over a string_view. Each step returns Ok, More or Err. A More result records the
 * smallest buffer size worth retrying with, and run turns the final step into a Complete, NeedMore
 * or Error outcome. Literal bytes are counted apart from the line, so the line limit excludes them
 * and literals are bounded only by their own limit.
 */
#include "imap/protocol.hpp"

#include <algorithm>
#include <charconv>

#include "imap/ascii.hpp"

namespace ostrel::imap {

namespace {

std::optional<RespStatus> status_of(std::string_view word) {
  // Status words match in any letter case. Any other word yields none, and the caller then treats
  // it as a plain response name.
  std::string w = ascii_upper(word);
  if (w == "OK") return RespStatus::Ok;
  if (w == "NO") return RespStatus::No;
  if (w == "BAD") return RespStatus::Bad;
  if (w == "BYE") return RespStatus::Bye;
  if (w == "PREAUTH") return RespStatus::Preauth;
  return std::nullopt;
}

bool is_ctl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

bool ends_atom(char c) {
  return c == ' ' || c == '(' || c == ')' || c == '"' || c == '\r' || c == '\n';
}

// One pass over the buffer. Each step answers Ok, More (the buffer ends too early) or Err.
class Parser {
 public:
  enum St { Ok, More, Err };

  Parser(std::string_view d, const ParserLimits& lim) : d_(d), lim_(lim) {}

  ParseOutcome run() {
    Response r;
    St st = response(r);
    ParseOutcome out;
    // The limit covers the bytes used minus the literal bytes, with 2 extra for CRLF: with
    // max_line 100, a response of 102 non-literal bytes passes and one of 103 fails.
    if (st == Ok && p_ - literal_bytes_ > lim_.max_line + 2) st = too_long();
    // A response that is still incomplete is checked against the whole buffer, so an endless line
    // fails as too long instead of waiting forever.
    if (st == More && d_.size() - literal_bytes_ > lim_.max_line + 2) st = too_long();
    switch (st) {
      case Ok:
        out.kind = ParseOutcome::Kind::Complete;
        out.response = std::move(r);
        out.used = p_;
        break;
      case More:
        out.kind = ParseOutcome::Kind::NeedMore;
        // want is always at least one byte more than the buffer holds, so a caller that waits for
        // want has new data before it retries.
        out.want = std::max(want_, d_.size() + 1);
        break;
      case Err:
        out.kind = ParseOutcome::Kind::Error;
        out.error = err_;
        break;
    }
    return out;
  }

 private:
  St more(std::size_t want) {
    want_ = std::max(want_, want);
    return More;
  }
  St more() { return more(d_.size() + 1); }
  St error(ParseErrorCode code, const char* message) {
    err_ = {code, message};
    return Err;
  }
  St syntax(const char* message) { return error(ParseErrorCode::Syntax, message); }
  St too_long() { return error(ParseErrorCode::LineTooLong, "response line too long"); }

  bool end() const { return p_ >= d_.size(); }
  char peek() const { return d_[p_]; }

  St response(Response& r) {
    if (end()) return more();
    // For a continuation the blank after + is optional, and the rest of the line becomes its text.
    if (peek() == '+') {
      ++p_;
      r.kind = Response::Kind::Continuation;
      if (end()) return more();
      if (peek() == ' ') ++p_;
      return rest_of_line(r.text);
    }
    if (peek() == '*') {
      ++p_;
      r.kind = Response::Kind::Untagged;
      if (St s = space(); s != Ok) return s;
      return untagged(r);
    }
    r.kind = Response::Kind::Tagged;
    if (St s = atom(r.tag); s != Ok) return s;
    // The tag comes out empty when the line starts with a blank or a parenthesis, because atom
    // stops there without consuming anything.
    if (r.tag.empty()) return syntax("response without a tag");
    if (St s = space(); s != Ok) return s;
    std::string word;
    if (St s = atom(word); s != Ok) return s;
    r.status = status_of(word);
    if (!r.status) return syntax("tagged response without a status");
    return status_rest(r);
  }

  St untagged(Response& r) {
    std::string word;
    if (St s = atom(word); s != Ok) return s;
    if (word.empty()) return syntax("untagged response without a name");
    // A leading all-digit word is a message number, as in * 12 EXISTS. from_chars rejects values
    // beyond 32 bits, such as 4294967296.
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      std::uint32_t n = 0;
      auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
      if (ec != std::errc() || ptr != word.data() + word.size()) {
        return syntax("number out of range");
      }
      r.number = n;
      if (St s = space(); s != Ok) return s;
      if (St s = atom(word); s != Ok) return s;
      if (word.empty()) return syntax("untagged response without a name");
      r.name = ascii_upper(word);
      return args(r.args);
    }
    // An untagged status (OK, NO, BAD, BYE, PREAUTH) keeps its upper-cased word as the name and
    // reads a code and text instead of values.
    r.status = status_of(word);
    if (r.status) {
      r.name = ascii_upper(word);
      return status_rest(r);
    }
    r.name = ascii_upper(word);
    return args(r.args);
  }

  // After the status word: an optional [code] and the text, up to the end of the line.
  St status_rest(Response& r) {
    if (end()) return more();
    // A status with no text, such as A1 OK directly followed by CRLF, must end the line right
    // there.
    if (peek() != ' ') return eol();
    ++p_;
    if (end()) return more();
    if (peek() == '[') {
      ++p_;
      // Searching for CR and LF as well stops the search at the line end, so a [ with no ] on its
      // own line is an error rather than matched against a later line.
      std::size_t close = d_.find_first_of("]\r\n", p_);
      if (close == std::string_view::npos) return more();
      if (d_[close] != ']') return syntax("unterminated response code");
      r.code.assign(d_.substr(p_, close - p_));
      p_ = close + 1;
      if (end()) return more();
      if (peek() == ' ') ++p_;
    }
    return rest_of_line(r.text);
  }

  St rest_of_line(std::string& out) {
    std::size_t nl = d_.find('\n', p_);
    if (nl == std::string_view::npos) return more();
    // A bare LF is accepted as a line end; when a CR precedes it, the CR is dropped from the text.
    std::size_t stop = (nl > p_ && d_[nl - 1] == '\r') ? nl - 1 : nl;
    out.assign(d_.substr(p_, stop - p_));
    p_ = nl + 1;
    return Ok;
  }

  St space() {
    if (end()) return more();
    if (peek() != ' ') return syntax("expected a blank");
    ++p_;
    return Ok;
  }

  St eol() {
    if (end()) return more();
    if (peek() == '\n') {
      ++p_;
      return Ok;
    }
    if (peek() != '\r') return syntax("expected the end of the line");
    if (p_ + 1 >= d_.size()) return more();
    if (d_[p_ + 1] != '\n') return syntax("carriage return without line feed");
    p_ += 2;
    return Ok;
  }

  St args(std::vector<Value>& out) {
    for (;;) {
      if (end()) return more();
      // args stops at the line end, so an untagged response with no values, such as * 3 EXPUNGE,
      // ends here.
      if (peek() == '\r' || peek() == '\n') return eol();
      if (peek() != ' ') return syntax("expected a blank between values");
      while (!end() && peek() == ' ') ++p_;
      if (end()) return more();
      if (peek() == '\r' || peek() == '\n') return eol();
      out.emplace_back();
      if (St s = value(out.back(), 0); s != Ok) return s;
    }
  }

  St value(Value& v, int depth) {
    if (end()) return more();
    char c = peek();
    if (c == '(') return list(v, depth + 1);
    if (c == '"') return quoted(v);
    if (c == '{') return literal(v);
    if (St s = atom(v.text); s != Ok) return s;
    if (v.text.empty()) return syntax("unexpected character");
    // NIL is recognised in any letter case and its text is cleared, so as_text gives nothing for
    // it.
    v.kind = ascii_upper(v.text) == "NIL" ? Value::Kind::Nil : Value::Kind::Atom;
    if (v.is_nil()) v.text.clear();
    return Ok;
  }

  St list(Value& v, int depth) {
    // Depth counts list levels and the outermost list is 1, so with max_depth 64 the 65th nested
    // list is TooDeep.
    if (depth > lim_.max_depth) return error(ParseErrorCode::TooDeep, "lists nested too deeply");
    v.kind = Value::Kind::List;
    ++p_;
    for (;;) {
      if (end()) return more();
      char c = peek();
      if (c == ')') {
        ++p_;
        return Ok;
      }
      if (c == ' ') {
        ++p_;
        continue;
      }
      // A list may not span lines, but a literal inside it can, because literal reads past the
      // line end by itself.
      if (c == '\r' || c == '\n') return syntax("unterminated list");
      v.items.emplace_back();
      if (St s = value(v.items.back(), depth); s != Ok) return s;
    }
  }

  St quoted(Value& v) {
    v.kind = Value::Kind::String;
    ++p_;
    for (;;) {
      if (end()) return more();
      char c = peek();
      if (c == '"') {
        ++p_;
        return Ok;
      }
      if (c == '\r' || c == '\n') return syntax("unterminated quoted string");
      if (c == '\\') {
        if (p_ + 1 >= d_.size()) return more();
        c = d_[p_ + 1];
        if (c == '\r' || c == '\n') return syntax("unterminated quoted string");
        ++p_;
      }
      v.text.push_back(c);
      ++p_;
    }
  }

  St literal(Value& v) {
    v.kind = Value::Kind::String;
    ++p_;
    std::size_t n = 0;
    std::size_t digits = 0;
    for (;;) {
      if (end()) return more();
      char c = peek();
      if (c < '0' || c > '9') break;
      n = n * 10 + static_cast<std::size_t>(c - '0');
      ++digits;
      ++p_;
      if (n > lim_.max_literal) return error(ParseErrorCode::LiteralTooLarge, "literal too large");
    }
    if (digits == 0) return syntax("literal without a length");
    if (peek() == '+') ++p_;
    if (end()) return more();
    if (peek() != '}') return syntax("malformed literal");
    ++p_;
    if (St s = eol(); s != Ok) return s;
    // Example: {5} with only 3 bytes after the CRLF adds 3 to literal_bytes_ and asks for a buffer
    // of p_+5 bytes, which is where the literal ends.
    if (d_.size() - p_ < n) {
      literal_bytes_ += d_.size() - p_;  // a partial literal does not count toward the line
      return more(p_ + n);
    }
    v.text.assign(d_.substr(p_, n));
    p_ += n;
    literal_bytes_ += n;
    return Ok;
  }

  // Atom characters; a "[" opens a section that runs to its "]" with blanks and parentheses
  // allowed inside (BODY[HEADER.FIELDS (SUBJECT)]).
  St atom(std::string& out) {
    std::size_t start = p_;
    int bracket = 0;
    for (;;) {
      if (end()) return more();
      char c = peek();
      auto uc = static_cast<unsigned char>(c);
      // Inside brackets the usual atom ends are allowed, so BODY[HEADER.FIELDS (SUBJECT)] is one
      // atom; a ] with no open [ is kept as a plain character.
      if (bracket == 0 && ends_atom(c)) break;
      if (c == '\r' || c == '\n') return syntax("unterminated section");
      if (is_ctl(uc)) return syntax("control character in an atom");
      if (c == '[') ++bracket;
      if (c == ']' && bracket > 0) --bracket;
      ++p_;
    }
    out.assign(d_.substr(start, p_ - start));
    return Ok;
  }

  std::string_view d_;
  const ParserLimits& lim_;
  std::size_t p_ = 0;
  std::size_t want_ = 0;
  std::size_t literal_bytes_ = 0;
  ParseError err_{};
};

}  // namespace

std::optional<std::string_view> Value::as_text() const {
  if (kind == Kind::Atom || kind == Kind::String) return std::string_view(text);
  return std::nullopt;
}

std::optional<std::uint32_t> Value::as_number() const {
  if (kind != Kind::Atom || text.empty()) return std::nullopt;
  std::uint32_t n = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return n;
}

ParseOutcome parse_response(std::string_view buf, const ParserLimits& limits) {
  return Parser(buf, limits).run();
}

std::string_view status_word(RespStatus s) {
  switch (s) {
    case RespStatus::Ok:
      return "OK";
    case RespStatus::No:
      return "NO";
    case RespStatus::Bad:
      return "BAD";
    case RespStatus::Bye:
      return "BYE";
    case RespStatus::Preauth:
      return "PREAUTH";
  }
  return "OK";
}

}  // namespace ostrel::imap

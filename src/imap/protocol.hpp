#pragma once
// The IMAP response parser: a pure, incremental function over a byte buffer. Given the bytes
// received so far it answers one complete response and how many bytes it used, "need more"
// with the buffer size worth waiting for, or an error. It never reads the socket.
//
// Limits live here: the bytes of one response outside literals, the size of one literal,
// the nesting of parenthesized lists. Input beyond them is an error, never a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::imap {

// One data value of a response.
struct Value {
  enum class Kind { Atom, String, Nil, List };
  Kind kind = Kind::Atom;
  std::string text;          // Atom and String (quoted or literal, unescaped)
  std::vector<Value> items;  // List

  bool is_atom() const { return kind == Kind::Atom; }
  bool is_string() const { return kind == Kind::String; }
  bool is_nil() const { return kind == Kind::Nil; }
  bool is_list() const { return kind == Kind::List; }
  // An atom or a string: the text; NIL: none.
  std::optional<std::string_view> as_text() const;
  // An atom made of digits that fits 32 bits.
  std::optional<std::uint32_t> as_number() const;
};

enum class RespStatus { Ok, No, Bad, Bye, Preauth };

struct Response {
  enum class Kind { Continuation, Tagged, Untagged };
  Kind kind = Kind::Untagged;
  std::string tag;                      // Tagged
  std::optional<RespStatus> status;     // status responses, tagged or untagged
  std::string code;                     // inside the brackets of a status response, raw
  std::string text;                     // status text, or the continuation's text
  std::optional<std::uint32_t> number;  // "* 12 EXISTS", "* 3 FETCH (…)"
  std::string name;         // upper case: EXISTS, FETCH, SEARCH, LIST, STATUS, FLAGS, …
  std::vector<Value> args;  // what follows the name

  bool is_status() const { return status.has_value(); }
};

struct ParserLimits {
  std::size_t max_line = 16u << 20;      // bytes of one response outside its literals
  std::size_t max_literal = 512u << 20;  // bytes of one literal
  int max_depth = 64;                    // nesting of parenthesized lists
};

enum class ParseErrorCode { LineTooLong, LiteralTooLarge, TooDeep, Syntax };

struct ParseError {
  ParseErrorCode code;
  std::string message;  // fixed text naming the fault
};

struct ParseOutcome {
  enum class Kind { Complete, NeedMore, Error };
  Kind kind = Kind::NeedMore;
  Response response;     // Complete
  std::size_t used = 0;  // Complete: bytes of the buffer the response took
  std::size_t want = 0;  // NeedMore: the buffer size worth waiting for before trying again
  ParseError error{};    // Error
};

ParseOutcome parse_response(std::string_view buf, const ParserLimits& limits = {});

std::string_view status_word(RespStatus s);

}  // namespace ostrel::imap

/*
 * Checks the IMAP response parser and the readers built on it. Each wire sample is parsed whole
 * and then as every shorter prefix. The two show overloads flatten a parsed response into one
 * string, so a single comparison covers kind, tag, number, status, code, text and arguments. Small
 * ParserLimits then pin the error code for each bad input, and the last test passes parsed
 * responses to read_fetch, read_list, read_status and read_search.
 */
#include <gtest/gtest.h>

#include <string>

#include "imap/protocol.hpp"
#include "imap/responses.hpp"

namespace ostrel::imap {
namespace {

// Atoms print bare, strings print inside double quotes with no escaping, and lists print
// space-separated inside parentheses. So a {4} literal holding x y. shows as "x y." and an escaped
// a\\b\"c shows as a\b"c.
std::string show(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Atom:
      return v.text;
    case Value::Kind::String:
      return "\"" + v.text + "\"";
    case Value::Kind::Nil:
      return "NIL";
    case Value::Kind::List: {
      std::string out = "(";
      for (std::size_t i = 0; i < v.items.size(); ++i) out += (i ? " " : "") + show(v.items[i]);
      return out + ")";
    }
  }
  return "?";
}

// A status response prints its status word from the enum, so lowercase bad on the wire shows as
// BAD. An absent code prints as [] and absent text as nothing after the bar. Any other response
// prints its name and then each argument.
std::string show(const Response& r) {
  std::string out;
  switch (r.kind) {
    case Response::Kind::Continuation:
      return "C|" + r.text;
    case Response::Kind::Tagged:
      out = "T " + r.tag;
      break;
    case Response::Kind::Untagged:
      out = "U";
      break;
  }
  if (r.number) out += " " + std::to_string(*r.number);
  if (r.status) {
    out += " " + std::string(status_word(*r.status)) + " [" + r.code + "]|" + r.text;
    return out;
  }
  out += " " + r.name;
  for (const auto& a : r.args) out += " " + show(a);
  return out;
}

struct Case {
  std::string wire;
  std::string expected;
};

const std::vector<Case> kResponses = {
    {"* OK [CAPABILITY IMAP4rev1 STARTTLS] Dovecot ready.\r\n",
     "U OK [CAPABILITY IMAP4rev1 STARTTLS]|Dovecot ready."},
    {"A1 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n",
     "T A1 NO [AUTHENTICATIONFAILED]|Authentication failed."},
    {"A2 OK\r\n", "T A2 OK []|"},
    {"a3 bad what?\r\n", "T a3 BAD []|what?"},
    {"* BYE shutting down\r\n", "U BYE []|shutting down"},
    {"+ go ahead\r\n", "C|go ahead"},
    {"+\r\n", "C|"},
    {"* 23 EXISTS\r\n", "U 23 EXISTS"},
    {"* 1 FETCH (UID 7 FLAGS (\\Seen $Junk) INTERNALDATE \"05-Mar-2024 13:30:00 +0000\" "
     "RFC822.HEADER {12}\r\nSubject: x\r\n)\r\n",
     "U 1 FETCH (UID 7 FLAGS (\\Seen $Junk) INTERNALDATE \"05-Mar-2024 13:30:00 +0000\" "
     "RFC822.HEADER \"Subject: x\r\n\")"},
    {"* 2 FETCH (BODY[HEADER.FIELDS (SUBJECT FROM)] {0}\r\n BODY[] NIL)\r\n",
     "U 2 FETCH (BODY[HEADER.FIELDS (SUBJECT FROM)] \"\" BODY[] NIL)"},
    {"* LIST (\\HasNoChildren \\Sent) \"/\" \"Sent Items\"\r\n",
     "U LIST (\\HasNoChildren \\Sent) \"/\" \"Sent Items\""},
    {"* LIST () NIL \"a\\\\b\\\"c\"\r\n", "U LIST () NIL \"a\\b\"c\""},
    {"* LIST (\\Noselect) \".\" {4}\r\nx y.\r\n", "U LIST (\\Noselect) \".\" \"x y.\""},
    {"* STATUS \"INBOX\" (MESSAGES 3 UNSEEN 1)\r\n", "U STATUS \"INBOX\" (MESSAGES 3 UNSEEN 1)"},
    {"* SEARCH 1 5 9\r\n", "U SEARCH 1 5 9"},
    {"* SEARCH\r\n", "U SEARCH"},
    {"* FLAGS (\\Answered \\*)\n", "U FLAGS (\\Answered \\*)"},
};

TEST(ImapProtocol, ParsesWholeAndOneByteAtATime) {
  for (const auto& c : kResponses) {
    // A second response follows each sample, so checking used against the sample's own size proves
    // parsing stops at the first CRLF.
    std::string wire = c.wire + "A9 OK next\r\n";  // a following response is not taken
    ParseOutcome whole = parse_response(wire);
    ASSERT_EQ(whole.kind, ParseOutcome::Kind::Complete) << c.wire << whole.error.message;
    EXPECT_EQ(show(whole.response), c.expected);
    EXPECT_EQ(whole.used, c.wire.size()) << c.wire;

    // Every strict prefix, the empty one included, must report NeedMore. Its want must lie above
    // the bytes given and within the full response, so reading up to want never runs into the next
    // response.
    for (std::size_t n = 0; n < c.wire.size(); ++n) {
      ParseOutcome part = parse_response(std::string_view(c.wire).substr(0, n));
      ASSERT_EQ(part.kind, ParseOutcome::Kind::NeedMore) << c.wire << " cut at " << n;
      EXPECT_GT(part.want, n);
      EXPECT_LE(part.want, c.wire.size()) << c.wire << " cut at " << n;
    }
  }
}

TEST(ImapProtocol, LiteralWaitAsksForItsWholeLength) {
  // With 3 of the 1000 literal bytes present, want is head.size() + 1000. The parser asks for the
  // whole literal at once, not one more byte.
  std::string head = "* 1 FETCH (BODY[] {1000}\r\n";
  ParseOutcome o = parse_response(head + "abc");
  ASSERT_EQ(o.kind, ParseOutcome::Kind::NeedMore);
  EXPECT_EQ(o.want, head.size() + 1000);
}

TEST(ImapProtocol, RefusesHostileInput) {
  ParserLimits small;
  small.max_line = 64;
  small.max_literal = 1000;
  small.max_depth = 8;
  struct Bad {
    std::string wire;
    ParseErrorCode code;
  };
  // Size checks fire on the {count} alone: 1001 is one over max_literal, and a 26-digit count is
  // LiteralTooLarge too, not Syntax. A 105-byte line breaks max_line 64 even without its CRLF, so
  // an endless line errors rather than waiting. 99999999999 is too large for an EXISTS number.
  std::vector<Bad> cases = {
      {"* 1 FETCH (BODY[] {1001}\r\n", ParseErrorCode::LiteralTooLarge},
      {"* 1 FETCH (BODY[] {99999999999999999999999999}\r\n", ParseErrorCode::LiteralTooLarge},
      {"* X " + std::string(20, '(') + "\r\n", ParseErrorCode::TooDeep},
      {"* OK " + std::string(100, 'a'), ParseErrorCode::LineTooLong},
      {"* OK " + std::string(100, 'a') + "\r\n", ParseErrorCode::LineTooLong},
      {"A1 FOO bar\r\n", ParseErrorCode::Syntax},
      {"* 1 FETCH (UID 1\r\n", ParseErrorCode::Syntax},
      {"* LIST () \"/\" \"open\r\n", ParseErrorCode::Syntax},
      {"* 99999999999 EXISTS\r\n", ParseErrorCode::Syntax},
      {"* 1 FETCH (BODY[] {x}\r\n", ParseErrorCode::Syntax},
      {"* X a\x01\r\n", ParseErrorCode::Syntax},
      {"* X )\r\n", ParseErrorCode::Syntax},
      {"\r\n", ParseErrorCode::Syntax},
  };
  for (const auto& c : cases) {
    ParseOutcome o = parse_response(c.wire, small);
    ASSERT_EQ(o.kind, ParseOutcome::Kind::Error) << c.wire;
    EXPECT_EQ(o.error.code, c.code) << c.wire << ": " << o.error.message;
  }
  // A literal larger than the line limit is fine: the limit counts the line only.
  std::string big = "* 1 FETCH (BODY[] {900}\r\n" + std::string(900, 'x') + ")\r\n";
  // The 900-byte literal is under max_literal, though the response is far over max_line. Cut at
  // 500 bytes, it reports NeedMore, not LineTooLong.
  EXPECT_EQ(parse_response(big, small).kind, ParseOutcome::Kind::Complete);
  EXPECT_EQ(parse_response(std::string_view(big).substr(0, 500), small).kind,
            ParseOutcome::Kind::NeedMore);
}

// Uses EXPECT because gtest's ASSERT works only in void functions. On failure the default response
// is still returned, and the caller's own checks fail.
Response parsed(const std::string& wire) {
  ParseOutcome o = parse_response(wire);
  EXPECT_EQ(o.kind, ParseOutcome::Kind::Complete) << wire << o.error.message;
  return o.response;
}

TEST(ImapResponses, ReadsFetchListStatusSearch) {
  // The first INTERNALDATE is kept (x, not y). The header keeps the literal's CRLF, and body takes
  // BODY[]'s b2, not RFC822's b1.
  auto f = read_fetch(parsed(
      "* 4 FETCH (UID 9 FLAGS (\\Seen) INTERNALDATE \"x\" INTERNALDATE \"y\" BODY[HEADER] {3}\r\n"
      "h\r\n RFC822 {2}\r\nb1 BODY[] {2}\r\nb2)\r\n"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->seq, 4u);
  EXPECT_EQ(f->uid, 9u);
  EXPECT_EQ(f->flags, std::vector<std::string>{"\\Seen"});
  EXPECT_EQ(f->internal_date, "x");
  EXPECT_EQ(f->header, "h\r\n");
  EXPECT_EQ(f->body, "b2");
  // A UID with no value makes the whole FETCH unreadable. A non-FETCH response gives an empty
  // result.
  EXPECT_FALSE(read_fetch(parsed("* 4 FETCH (UID)\r\n")));
  EXPECT_FALSE(read_fetch(parsed("* 4 EXISTS\r\n")));

  // NIL as delimiter gives an empty optional; a quoted delimiter comes back as its text.
  auto l = read_list(parsed("* LIST (\\HasNoChildren \\Trash) NIL \"Deleted Items\"\r\n"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->attributes, (std::vector<std::string>{"\\HasNoChildren", "\\Trash"}));
  EXPECT_FALSE(l->delimiter);
  EXPECT_EQ(l->name, "Deleted Items");
  EXPECT_EQ(read_list(parsed("* LIST () \"/\" INBOX\r\n"))->delimiter, "/");

  auto s = read_status(parsed("* STATUS Sent (MESSAGES 12)\r\n"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->mailbox, "Sent");
  EXPECT_EQ(s->messages, 12u);
  // A STATUS list without UNSEEN leaves unseen empty, not zero.
  EXPECT_FALSE(s->unseen);

  // Numbers keep the order sent, not sorted.
  EXPECT_EQ(read_search(parsed("* SEARCH 3 1 2\r\n")), (std::vector<std::uint32_t>{3, 1, 2}));
}

}  // namespace
}  // namespace ostrel::imap

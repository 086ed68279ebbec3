// MessageSummary from FETCH answers: every field rule, the fallbacks, the sort and the JSON.
#include <gtest/gtest.h>

#include "imap/summary.hpp"

namespace ostrel::imap {
namespace {

// Fixes seq 1 and uid 9 around a header block. internal_date stays empty unless given, so no
// fallback masks what the header alone produces.
FetchData with_header(std::string header, std::optional<std::string> internal = std::nullopt) {
  FetchData f;
  f.seq = 1;
  f.uid = 9;
  f.header = std::move(header);
  f.internal_date = std::move(internal);
  return f;
}

TEST(ImapSummary, HeaderFieldsByTheirRules) {
  struct Case {
    const char* name;
    std::string header;
    std::function<void(const MessageSummary&)> check;
  };
  // From keeps only the first mailbox. It is written as name <address>, or as the bare address
  // when the display name is all blanks, and a group yields its first member. To flattens group
  // members and plain addresses in order. Header names match in any case, as the lowercase
  // list-unsubscribe case shows.
  std::vector<Case> cases = {
      {"subject decoded, last occurrence wins",
       "Subject: first\r\nSubject: =?UTF-8?B?w6lsYW4=?= again\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.subject, "élan again"); }},
      {"no subject is null", "From: a@b.c\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.subject, std::nullopt); }},
      {"from: name and address", "From: \"Ann Lee\" <ann@x.org>, bob@x.org\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.from, "Ann Lee <ann@x.org>"); }},
      {"from: blank name gives the bare address", "From: \"   \" <ann@x.org>\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.from, "ann@x.org"); }},
      {"from: group first member", "From: Team: ann@x.org, bob@x.org;\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.from, "ann@x.org"); }},
      {"to: group of two and one plain address",
       "To: Friends: a@x.org, \"B\" <b@x.org>;, c@x.org\r\n\r\n",
       [](auto& s) {
         EXPECT_EQ(s.to, (std::vector<std::string>{"a@x.org", "B <b@x.org>", "c@x.org"}));
       }},
      {"no from is null, no to is empty", "Subject: x\r\n\r\n",
       [](auto& s) {
         EXPECT_EQ(s.from, std::nullopt);
         EXPECT_TRUE(s.to.empty());
       }},
      {"date west of UTC", "Date: Tue, 5 Mar 2024 08:30:00 -0500\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.date, 1709645400); }},  // 13:30 UTC
      {"precedence Bulk in any case", "Precedence: BuLk\r\n\r\n",
       [](auto& s) { EXPECT_TRUE(s.is_bulk); }},
      {"precedence list", "Precedence: mailing-list\r\n\r\n",
       [](auto& s) { EXPECT_TRUE(s.is_bulk); }},
      {"precedence junk is not bulk", "Precedence: junk\r\n\r\n",
       [](auto& s) { EXPECT_FALSE(s.is_bulk); }},
      {"list-id alone is bulk", "List-Id: <x.list>\r\n\r\n",
       [](auto& s) { EXPECT_TRUE(s.is_bulk); }},
      {"list-unsubscribe is bulk", "list-unsubscribe: <mailto:x@y>\r\n\r\n",
       [](auto& s) { EXPECT_TRUE(s.is_bulk); }},
      {"auto-submitted No is not auto", "Auto-Submitted: No\r\n\r\n",
       [](auto& s) { EXPECT_FALSE(s.is_auto); }},
      {"auto-submitted other text is auto", "Auto-Submitted: auto-replied\r\n\r\n",
       [](auto& s) { EXPECT_TRUE(s.is_auto); }},
      {"no auto-submitted", "Subject: x\r\n\r\n", [](auto& s) { EXPECT_FALSE(s.is_auto); }},
      {"message-id normalized", "Message-ID:   <AbC.123@Host>  \r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.message_id, "abc.123@host"); }},
      {"in-reply-to with two ids gives the second", "In-Reply-To: <one@x> <Two@X>\r\n\r\n",
       [](auto& s) { EXPECT_EQ(s.in_reply_to, "two@x"); }},
      {"references over folded lines", "References: <a@x>\r\n <B@x>\r\n\t<c@x>\r\n\r\n",
       [](auto& s) {
         // Continuation lines starting with a space or a tab are unfolded. Each id loses its
         // brackets and is lowercased.
         EXPECT_EQ(s.references, (std::vector<std::string>{"a@x", "b@x", "c@x"}));
       }},
      {"absent ids are empty", "Subject: x\r\n\r\n",
       [](auto& s) {
         // Missing id headers give empty strings, where subject and from give null.
         EXPECT_EQ(s.message_id, "");
         EXPECT_EQ(s.in_reply_to, "");
         EXPECT_TRUE(s.references.empty());
       }},
  };
  // SCOPED_TRACE adds the case name to any failure raised inside check, since the lambdas carry no
  // name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(build_summary(with_header(c.header)));
  }
}

TEST(ImapSummary, DateFallsBackToInternalDateAndToNull) {
  // The same moment from the header and from INTERNALDATE.
  auto header = build_summary(
      with_header("Date: Tue, 5 Mar 2024 08:30:00 -0500\r\n\r\n", "05-Mar-2024 09:00:00 +0000"));
  // A space-padded day is accepted in INTERNALDATE.
  auto internal = build_summary(with_header("Subject: x\r\n\r\n", " 5-Mar-2024 13:30:00 +0000"));
  // The header wins though the two differ: 08:30 at -0500 is 13:30 UTC, while the given
  // INTERNALDATE is 09:00 UTC.
  EXPECT_EQ(header.date, 1709645400);
  EXPECT_EQ(internal.date, 1709645400);
  // An unparseable Date with no INTERNALDATE leaves date empty.
  EXPECT_EQ(build_summary(with_header("Date: not a date\r\n\r\n")).date, std::nullopt);
  // 15:30 at +0200 is 13:30 UTC, the same instant as above.
  EXPECT_EQ(parse_internal_date("05-Mar-2024 15:30:00 +0200"), 1709645400);
  // A day that does not exist in its month is rejected, not rolled over.
  EXPECT_EQ(parse_internal_date("31-Feb-2024 10:00:00 +0000"), std::nullopt);
  EXPECT_EQ(parse_internal_date("garbage"), std::nullopt);
}

TEST(ImapSummary, AnswerWithoutHeaderBlockKeepsUidFlagsAndInternalDate) {
  FetchData f;
  f.uid = 42;
  f.flags = std::vector<std::string>{"\\Seen",      "$Junk",  "Ostrel-Important",
                                     "\\Forwarded", "\\seen", "\\*"};
  f.internal_date = "05-Mar-2024 13:30:00 +0000";
  auto s = build_summary(f);
  EXPECT_EQ(s.uid, 42u);
  // Only exact, case-sensitive \Seen and \* are renamed, to Seen and MayCreate. \seen and
  // \Forwarded pass through as they are, keywords are kept, and order and duplicates are
  // preserved.
  EXPECT_EQ(s.flags, (std::vector<std::string>{"Seen", "$Junk", "Ostrel-Important", "\\Forwarded",
                                               "\\seen", "MayCreate"}));
  EXPECT_EQ(s.date, 1709645400);
  EXPECT_EQ(s.subject, std::nullopt);
  // A default FetchData gives uid 0.
  EXPECT_EQ(build_summary(FetchData{}).uid, 0u);
}

TEST(ImapSummary, NormalizeStripsUnicodeSpaceBracketsAndQuotes) {
  EXPECT_EQ(normalize_message_id(" <AbC.123> "), "abc.123");
  // Non-breaking and ideographic spaces are trimmed like ASCII ones, and every layer of quotes and
  // angle brackets is peeled off.
  EXPECT_EQ(normalize_message_id("\u00a0\"<<X@Y>>\"\u3000"), "x@y");
  EXPECT_EQ(normalize_message_id("<>"), "");
  EXPECT_EQ(normalize_message_id("<\u00c9t\u00e9@x>"), "\u00c9t\u00e9@x");  // only A-Z lowered
}

TEST(ImapSummary, SortIsNewestFirstStableWithUndatedLast) {
  std::vector<MessageSummary> list(4);
  list[0].date = std::nullopt;
  list[1].date = 100;
  list[2].date = 300;
  list[3].date = 100;
  for (std::uint32_t i = 0; i < 4; ++i) list[i].uid = i;
  // Dates none, 100, 300, 100 for uids 0 to 3 give 2 first. Then come 1 and 3 in input order at
  // their equal dates, and the undated 0 last.
  sort_newest_first(list);
  std::vector<std::uint32_t> order;
  for (auto& s : list) order.push_back(s.uid);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 1, 3, 0}));
}

TEST(ImapSummary, JsonKeysInOrder) {
  auto s = build_summary(with_header("Subject: Hi\r\nFrom: a@b.c\r\n\r\n"));
  // dump() is compared byte for byte, so the key order and the camelCase names are fixed. An
  // absent date and snippet give null, and an empty to and references give [].
  EXPECT_EQ(to_json(s).dump(),
            R"({"uid":9,"subject":"Hi","from":"a@b.c","to":[],"date":null,"snippet":null,)"
            R"("flags":[],"hasAttachments":false,"isBulk":false,"isAuto":false,"messageId":"",)"
            R"("inReplyTo":"","references":[]})");
}

TEST(ImapSummary, InvalidUtf8FromTheServerIsReplaced) {
  FetchData f;
  f.uid = 1;
  f.flags = std::vector<std::string>{"k\xff"};
  f.header = std::string("Subject: caf\xe9\r\n\r\n");
  // nlohmann::json's dump throws on invalid UTF-8 by default. Passing means the 0xFF in the flag
  // and the 0xE9 in the subject no longer reach dump as raw bytes.
  EXPECT_NO_THROW(to_json(build_summary(f)).dump());
}

}  // namespace
}  // namespace ostrel::imap

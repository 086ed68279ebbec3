// Focused cases of the reader's view that the golden files do not pin down.

#include <gtest/gtest.h>

#include "parser/header_block.hpp"
#include "parser/parsed_message.hpp"

namespace ostrel::parser {
namespace {

MimeMessage parse(std::string raw) {
  auto m = parse_mime(std::move(raw));
  EXPECT_TRUE(m.has_value());
  return m ? std::move(*m) : MimeMessage{};
}

TEST(HeaderBlock, RawRangesFoldingAndLastOccurrence) {
  std::string raw = "Subject: one\r\nX-A: a\r\n  folded\r\nsubject : two\r\n\r\nbody";
  HeaderBlock b = parse_header_block(raw);
  ASSERT_EQ(b.fields.size(), 3u);
  EXPECT_EQ(raw_value(raw, b.fields[1]), " a\r\n  folded");
  EXPECT_EQ(raw.substr(b.body_begin), "body");
  const HeaderField* f = find_last(b.fields, "SUBJECT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(raw_value(raw, *f), " two");
}

TEST(HeaderBlock, EndsAtLineThatIsNoField) {
  std::string raw = "A: 1\nnot a header line\nB: 2\n";
  HeaderBlock b = parse_header_block(raw);
  EXPECT_EQ(b.fields.size(), 1u);
  EXPECT_EQ(raw.substr(b.body_begin), "not a header line\nB: 2\n");
}

TEST(ParseMime, NoHeaderFieldIsNoMessage) {
  EXPECT_FALSE(parse_mime("").has_value());
  EXPECT_FALSE(parse_mime("\r\njust a body").has_value());
  auto r = build_parsed_message("garbage without colon", 1);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "parse: the MIME parser returned no message");
}

TEST(ParseMime, DeepNestingStaysBounded) {
  std::string raw = "Content-Type: multipart/mixed; boundary=b0\n\n";
  for (int i = 1; i < 200; ++i) {
    raw += "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" +
           std::to_string(i) + "\n\n";
  }
  auto m = parse_mime(raw);
  ASSERT_TRUE(m.has_value());
  EXPECT_LE(m->parts.size(), 60u);
}

TEST(ParseMime, BoundaryPrefixOfAnotherIsNotADelimiter) {
  MimeMessage m = parse(
      "Content-Type: multipart/mixed; boundary=ab\n\n--ab\nContent-Type: text/plain\n\n"
      "x\n--abc\ny\n--ab--\n");
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[1].contents, "x\n--abc\ny");
}

TEST(ParsedMessage, SingleImageIsTheOnlyAttachment) {
  auto r = build_parsed_message("Content-Type: image/png\n\nPNG", 3);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->html);
  EXPECT_FALSE(r->text);
  ASSERT_EQ(r->attachments.size(), 1u);
  EXPECT_EQ(r->attachments[0].index, 0u);
  EXPECT_EQ(r->attachments[0].size, 3u);
}

TEST(ParsedMessage, RawHeaderTextKeepsFoldingAndRefusesInvalidUtf8) {
  MimeMessage m = parse("List-Unsubscribe: <a>,\r\n <b>\r\nX-Bad: \xff\r\n\r\n");
  EXPECT_EQ(raw_header_text(m, "list-unsubscribe"), " <a>,\r\n <b>");
  EXPECT_FALSE(raw_header_text(m, "X-Bad"));
  EXPECT_FALSE(raw_header_text(m, "Missing"));
}

struct UnsubCase {
  const char* headers;
  std::optional<std::string> mailto, http;
  bool one_click;
  bool present;
};

TEST(Unsubscribe, Table) {
  const UnsubCase cases[] = {
      {"List-Unsubscribe: <mailto:a@x>, <https://x/u>\n", "mailto:a@x", "https://x/u", false, true},
      {"List-Unsubscribe: <mailto:a@x>, <mailto:b@x>\n", "mailto:a@x", std::nullopt, false, true},
      {"List-Unsubscribe: <mailto:>\n", "mailto:", std::nullopt, false, true},
      {"List-Unsubscribe: <http:/>, <ftp://x/y>\n", std::nullopt, std::nullopt, false, false},
      {"List-Unsubscribe: <ftp://x/y>\nList-Unsubscribe-Post: List-Unsubscribe=One-Click\n",
       std::nullopt, std::nullopt, false, false},
      {"List-Unsubscribe:   \n", std::nullopt, std::nullopt, false, false},
      {"List-Unsubscribe: <HTTP://x/u>\nList-Unsubscribe-Post: List-Unsubscribe=One-Clicks\n",
       std::nullopt, "HTTP://x/u", false, true},
      {"List-Unsubscribe: <mailto:a@x>\nList-Unsubscribe-Post: x, LIST-UNSUBSCRIBE=ONE-CLICK\n",
       "mailto:a@x", std::nullopt, true, true},
      {"List-Unsubscribe: \xff<mailto:a@x>\n", std::nullopt, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    MimeMessage m = parse(std::string(c.headers) + "\nbody");
    auto info = build_unsubscribe_info(m);
    ASSERT_EQ(info.has_value(), c.present) << c.headers;
    if (!info) continue;
    EXPECT_EQ(info->mailto, c.mailto) << c.headers;
    EXPECT_EQ(info->http, c.http) << c.headers;
    EXPECT_EQ(info->one_click, c.one_click) << c.headers;
  }
}

TEST(DisplayHeaders, DateForms) {
  HeaderDate d{2003, 7, 1, 10, 52, 37, 0, 0, true};
  EXPECT_EQ(format_header_date(d), "2003-07-01T10:52:37Z");
  d = {33, 1, 2, 3, 4, 5, 5, 30, false};
  EXPECT_EQ(format_header_date(d), "0033-01-02T03:04:05+05:30");
}

TEST(DisplayHeaders, BlankSubjectAndMultipleReferences) {
  auto r = build_parsed_message(
      "Subject:    \nFrom: \"Only Name\" <>\nReferences: <a@x> <b@x> <c@x>\n\nb", 1);
  ASSERT_TRUE(r.ok());
  std::vector<std::pair<std::string, std::string>> want = {{"From", "Only Name"},
                                                           {"References", "c@x"}};
  EXPECT_EQ(r->headers, want);
}

TEST(InlineImages, ReferencePrefixOfAnotherIdentifierIsLeftAlone) {
  MimeMessage m = parse(
      "Content-Type: multipart/related; boundary=r\n\n--r\nContent-Type: text/html\n\n"
      "<img src=\"cid:a\"><img src=\"cid:ab\">\n--r\nContent-Type: image/png\nContent-ID: a\n\n"
      "A\n--r--\n");
  EXPECT_EQ(
      inline_cid_images("<img src=\"cid:a\"><img src=\"cid:ab\"> cid:a", m),
      "<img src=\"data:image/png;base64,QQ==\"><img src=\"cid:ab\"> data:image/png;base64,QQ==");
}

TEST(Json, KeyOrderAndCompactForm) {
  auto r = build_parsed_message(
      "Content-Type: multipart/mixed; boundary=m\nList-Unsubscribe: <mailto:x@y>\n\n--m\n"
      "Content-Type: text/plain\n\nhi\n--m\nContent-Type: application/pdf; name=a.pdf\n\n%PDF\n"
      "--m--\n",
      9);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(to_json(*r).dump(),
            "{\"uid\":9,\"html\":\"<html><body>hi</body></html>\",\"text\":\"hi\",\"headers\":[],"
            "\"attachments\":[{\"index\":0,\"filename\":\"a.pdf\",\"contentType\":"
            "\"application/pdf\",\"size\":4}],\"unsubscribe\":{\"mailto\":\"mailto:x@y\","
            "\"http\":null,\"oneClick\":false}}");
}

TEST(AttachmentContents, NumberingMatchesTheList) {
  MimeMessage m = parse(
      "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: text/plain\n\nbody\n--m\n"
      "Content-Type: text/plain; charset=iso-8859-1; name=l.txt\n\n\xe9\n--m--\n");
  ASSERT_NE(attachment_contents(m, 0), nullptr);
  EXPECT_EQ(*attachment_contents(m, 0), "\xC3\xA9");
  EXPECT_EQ(attachment_contents(m, 1), nullptr);
}

}  // namespace
}  // namespace ostrel::parser

namespace ostrel::parser {
namespace {

TEST(HeaderDecode, IdsAddressesAndDates) {
  EXPECT_EQ(decode_message_ids(" <a@x>\r\n <b@x> "), (std::vector<std::string>{"a@x", "b@x"}));
  EXPECT_EQ(decode_message_ids("  bare-id  "), (std::vector<std::string>{"bare-id"}));
  EXPECT_TRUE(decode_message_ids("   ").empty());
  EXPECT_FALSE(decode_date(" not a date").has_value());
  auto d = decode_date(" Tue, 1 Jul 2003 10:52:37 -0000");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(format_header_date(*d), "2003-07-01T10:52:37Z");
  AddressList list = decode_address_list(" \"Doe, Jane\" <jane@x>, (c) bob@x, Friends: ;");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(std::get<MailAddress>(list[0]).name, "Doe, Jane");
  EXPECT_EQ(std::get<MailAddress>(list[1]).address, "bob@x");
  EXPECT_EQ(std::get<AddressGroup>(list[2]).name, "Friends");
  EXPECT_TRUE(std::get<AddressGroup>(list[2]).members.empty());
}

}  // namespace
}  // namespace ostrel::parser

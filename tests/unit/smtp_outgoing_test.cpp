/*
 * Tests how JSON becomes outgoing messages, attachments and save-to-sent settings, the exact fault
 * texts each reader reports, and the JSON written for a send result. Objects may carry unknown
 * keys without error, and a present-but-null field is a type error where a list or string is
 * required. Arrays are read by position; too few or too many elements fail with a length text.
 */
#include <gtest/gtest.h>

#include "smtp/outgoing.hpp"

namespace ostrel::smtp {
namespace {

using json = nlohmann::json;

// Reduces a read to "ok" or its error text, so table rows can be compared directly.
std::string read_error(const json& v) {
  auto r = read_outgoing_message(v);
  return r ? "ok" : r.error();
}

TEST(OutgoingRead, DefaultsAndAbsentOptionalFields) {
  // The unknown key extra is ignored. Absent cc, bcc and attachments become empty, and absent html
  // and reply_to stay unset.
  auto r = read_outgoing_message(json::parse(
      R"({"from":"a@x.org","to":["b@x.org"],"subject":"","text":"hi","extra":{"n":1}})"));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->cc.empty());
  EXPECT_TRUE(r->bcc.empty());
  EXPECT_TRUE(r->attachments.empty());
  EXPECT_FALSE(r->html);
  EXPECT_FALSE(r->reply_to);
  EXPECT_EQ(r->text, "hi");

  // An empty html string is kept as present, while a null text reads as absent. An empty to list
  // is accepted by the reader.
  auto empty_html = read_outgoing_message(
      json::parse(R"({"from":"a","to":[],"subject":"s","html":"","text":null})"));
  ASSERT_TRUE(empty_html);
  EXPECT_EQ(empty_html->html, "");
  EXPECT_FALSE(empty_html->text);
  EXPECT_TRUE(empty_html->to.empty());
}

TEST(OutgoingRead, FaultsGiveTheReaderTexts) {
  struct Case {
    const char* in;
    const char* want;
  };
  Case cases[] = {
      {R"({"from":"a","subject":"s"})", "missing field `to`"},
      {R"({"from":"a","to":[],"cc":null,"subject":"s"})",
       "invalid type: null, expected a sequence"},
      {R"({"from":"a","to":["x",3],"subject":"s"})",
       "invalid type: integer `3`, expected a string"},
      {R"({"from":null,"to":[],"subject":"s"})", "invalid type: null, expected a string"},
      {R"({"from":"a","to":[],"subject":"s","attachments":null})",
       "invalid type: null, expected a sequence"},
      {R"({"from":"a","to":[],"subject":"s","attachments":[{"path":"p"}]})",
       "missing field `filename`"},
      {R"({"from":"a","to":[],"subject":"s","attachments":[{"filename":"f","path":null}]})",
       "invalid type: null, expected a string"},
      {R"({"from":"a","to":[],"subject":"s","attachments":[7]})",
       "invalid type: integer `7`, expected struct OutgoingAttachment"},
      {R"("text")", "invalid type: string \"text\", expected struct OutgoingMessage"},
      {R"(["a",[],[]])", "invalid length 4, expected struct OutgoingMessage with 9 elements"},
      {R"(["a"])", "invalid length 1, expected struct OutgoingMessage with 9 elements"},
      {R"(["a",[],[],[],"s"])",
       "invalid length 5, expected struct OutgoingMessage with 9 elements"},
      {R"(["a",[],[],[],"s",null,null,null,[],1])",
       "invalid length 10, expected fewer elements in array"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(json::parse(c.in)), c.want) << c.in;
}

TEST(OutgoingRead, PositionalFormsRead) {
  auto m = read_outgoing_message(json::parse(
      R"(["a",["b"],["c"],[],"s",null,"t","r",[["f.txt"],["i","","image/png","AA==","c1"]]])"));
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->reply_to, "r");
  ASSERT_EQ(m->attachments.size(), 2u);
  EXPECT_EQ(m->attachments[0].path, "");
  EXPECT_FALSE(m->attachments[0].content_type);
  EXPECT_EQ(m->attachments[1].content_id, "c1");
  EXPECT_EQ(m->attachments[1].data_base64, "AA==");

  // Seven elements are enough: reply_to and attachments may be left off the end.
  auto seven = read_outgoing_message(json::parse(R"(["a",[],[],[],"s",null,null])"));
  EXPECT_TRUE(seven);

  auto att = read_outgoing_attachment(
      json::parse(R"({"filename":"f","path":"/p","dataBase64":"","contentType":null})"));
  ASSERT_TRUE(att);
  EXPECT_EQ(att->path, "/p");
  EXPECT_EQ(att->data_base64, "");
  EXPECT_FALSE(att->content_type);
  EXPECT_EQ(read_outgoing_attachment(json::parse("[]")).error(),
            "invalid length 0, expected struct OutgoingAttachment with 5 elements");
}

TEST(OutgoingRead, SaveToSentAndItsImapConfig) {
  auto s = read_save_to_sent(json::parse(
      R"({"imap":{"host":"h","port":993,"username":"u","password":"p","accountId":4},"folder":"Sent","x":[]})"));
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->folder, "Sent");
  EXPECT_EQ(s->imap.security, net::Security::Ssl);
  EXPECT_EQ(s->imap.port, 993);

  struct Case {
    const char* in;
    const char* want;
  };
  // Ports must fit in 16 bits, and security names are matched case-sensitively.
  Case cases[] = {
      {R"({"imap":{"host":"h","port":1,"username":"u","password":"p"}})", "missing field `folder`"},
      {R"({"imap":null,"folder":"S"})", "invalid type: null, expected struct ImapConfig"},
      {R"({"imap":{"host":"h","port":70000,"username":"u","password":"p"},"folder":"S"})",
       "invalid value: integer `70000`, expected u16"},
      {R"({"imap":{"host":"h","port":1,"username":"u","password":"p","security":"SSL"},"folder":"S"})",
       "unknown variant `SSL`, expected one of `ssl`, `starttls`, `none`"},
      {R"([{"host":"h","port":1,"username":"u","password":"p"}])",
       "invalid length 1, expected struct SaveToSent with 2 elements"},
      {R"([{"host":"h","port":1,"username":"u","password":"p"},"S",1])",
       "invalid length 3, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    auto r = read_save_to_sent(json::parse(c.in));
    EXPECT_EQ(r ? "ok" : r.error(), c.want) << c.in;
  }
}

TEST(OutgoingAnswer, SendResultKeysInOrder) {
  // An empty result writes messageId as null and leaves imapAppended out. When imapAppended is
  // set, it follows messageId.
  EXPECT_EQ(to_json(SendResult{}).dump(), R"({"messageId":null})");
  EXPECT_EQ(to_json(SendResult{"250 ok", false}).dump(),
            R"({"messageId":"250 ok","imapAppended":false})");
}

}  // namespace
}  // namespace ostrel::smtp

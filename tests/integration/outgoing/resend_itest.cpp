/*
 * Drives the Resend client against a local HTTPS peer script. The peer answers each case from a
 * JSON script file and logs every request as one JSON line. The fixture starts one peer for the
 * whole suite. client() stores a case's answer under its name and points the origin at /name, so
 * the peer tells cases apart by the first path segment. requests() reads the log back, and SetUp
 * empties it before each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "peer.hpp"
#include "smtp/resend.hpp"
#include "smtp/sent_copy.hpp"

namespace ostrel::smtp {
namespace {

using json = nlohmann::json;
namespace net = boost::asio;

// One stand-in for the suite; each test names its own case as the origin's first path segment.
class ResendPeer : public ::testing::Test {
 protected:
  // The script starts as an empty object and client() merges into it, so cases stored by earlier
  // tests stay in the file.
  static void SetUpTestSuite() {
    script_ = itest::peer_dir() + "/resend-script.json";
    log_ = itest::peer_dir() + "/resend-requests.jsonl";
    itest::write_text(script_, "{}");
    // Peer's constructor blocks until the script prints its port, so peer_->port() is usable once
    // this returns.
    peer_ = new itest::Peer({"/usr/bin/python3", itest::script("https_stand_in.py"),
                             itest::peer_dir() + "/server.pem", itest::peer_dir() + "/server.key",
                             script_, log_});
  }
  static void TearDownTestSuite() {
    // Deleting the peer sends it SIGTERM and waits for the child to exit.
    delete peer_;
    peer_ = nullptr;
  }
  // Emptied before each test so requests() sees only that test's traffic.
  void SetUp() override { itest::write_text(log_, ""); }

  // Sets the answers for the given cases and returns the client for `name`.
  ResendClient client(const std::string& name, json answer) {
    // Rewrites the whole script file with this case added or replaced; other cases are kept.
    json all = json::parse(itest::read_text(script_));
    all[name] = std::move(answer);
    itest::write_text(script_, all.dump());
    return {"https://127.0.0.1:" + std::to_string(peer_->port()) + "/" + name, {}};
  }
  std::vector<json> requests() {
    std::vector<json> out;
    std::istringstream lines(itest::read_text(log_));
    // Each log line is parsed on its own as one request record.
    for (std::string line; std::getline(lines, line);) out.push_back(json::parse(line));
    return out;
  }
  static std::string header(const json& req, const std::string& name) {
    for (const auto& h : req["headers"]) {
      if (h[0] == name) return h[1];
    }
    return "<none>";
  }

  static OutgoingMessage simple() {
    OutgoingMessage m;
    m.from = "Ann <ann@example.com>";
    m.to = {"bob@example.org"};
    m.subject = "Hi";
    m.text = "Hello";
    return m;
  }

  static inline itest::Peer* peer_ = nullptr;
  static inline std::string script_, log_;
};

TEST_F(ResendPeer, PostsTheCompactSortedBodyWithTheBearerHeader) {
  auto c = client("plain", {{"status", 200}, {"body", R"({"id":"abc-1","object":"email"})"}});
  // No sent-copy settings, so imap_appended stays false.
  auto r = itest::run(resend_send(c, "re_key", simple(), std::nullopt));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->message_id, "abc-1");
  EXPECT_FALSE(r->imap_appended);

  auto reqs = requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0]["method"], "POST");
  EXPECT_EQ(reqs[0]["path"], "/plain/emails");
  // The expected body has sorted keys and no spaces, and members left unset in simple() are absent
  // rather than null.
  EXPECT_EQ(
      reqs[0]["body"],
      R"({"from":"Ann <ann@example.com>","subject":"Hi","text":"Hello","to":["bob@example.org"]})");
  EXPECT_EQ(header(reqs[0], "Authorization"), "Bearer re_key");
  EXPECT_EQ(header(reqs[0], "Content-Type"), "application/json");
  EXPECT_EQ(header(reqs[0], "User-Agent"), "<none>");
}

TEST_F(ResendPeer, EveryMemberAndAttachmentObject) {
  std::string file = itest::peer_dir() + "/attached.bin";
  // Built with an explicit length of 8, so the leading NUL and the 0xff byte are kept in the file.
  itest::write_text(file, std::string("\x00\xff\x10 file", 8));
  OutgoingMessage m = simple();
  // An empty html is still sent as "html":"" rather than dropped.
  m.html = "";
  m.cc = {"c@example.org"};
  m.bcc = {"d@example.org"};
  m.reply_to = "r@example.org";
  // Attachment fields in order are filename, path, content type, content and content id. Only the
  // first is read from disk. Where content is given, the path is ignored and the content goes out
  // as given, even when it is not base64 or is empty.
  m.attachments = {{"a.bin", file, std::nullopt, std::nullopt, std::nullopt},
                   {"i.png", "/missing/ignored", "image/png", "not even base64", "img1@ostrel"},
                   {"e.txt", "/missing/ignored", std::nullopt, "", std::nullopt}};
  auto c = client("full", {{"status", 201}, {"body", R"({"id":"x"})"}});
  // An empty key still produces an Authorization header, with nothing after "Bearer ".
  auto r = itest::run(resend_send(c, "", m, std::nullopt));
  ASSERT_TRUE(r) << r.error().text();
  auto reqs = requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(header(reqs[0], "Authorization"), "Bearer ");
  EXPECT_EQ(
      reqs[0]["body"],
      R"({"attachments":[{"content":"AP8QIGZpbGU=","filename":"a.bin"},)"
      R"({"content":"not even base64","content_id":"img1@ostrel","content_type":"image/png","filename":"i.png"},)"
      R"({"content":"","filename":"e.txt"}],)"
      R"("bcc":["d@example.org"],"cc":["c@example.org"],"from":"Ann <ann@example.com>",)"
      R"("html":"","reply_to":"r@example.org","subject":"Hi","text":"Hello","to":["bob@example.org"]})");
}

TEST_F(ResendPeer, NothingIsSentWhenAFileIsMissingOrTheKeyCannotBeAHeader) {
  OutgoingMessage m = simple();
  // The middle attachment's missing file fails the whole send with the operating system's error,
  // even though the others need no file.
  m.attachments = {{"a", "", std::nullopt, "QQ==", std::nullopt},
                   {"b", "/no/such/file", std::nullopt, std::nullopt, std::nullopt},
                   {"c", "", std::nullopt, "QQ==", std::nullopt}};
  auto c = client("nothing", {{"status", 200}, {"body", R"({"id":"x"})"}});
  auto r = itest::run(resend_send(c, "k", m, std::nullopt));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "io: No such file or directory (os error 2)");

  // A line break in the key cannot stand in a header value and is refused before sending; the same
  // goes for a carriage return when listing templates.
  auto bad_key = itest::run(resend_send(c, "key\nX-Injected: 1", simple(), std::nullopt));
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error().text(), "http: builder error");
  auto bad_list = itest::run(resend_list_templates(c, "k\r"));
  ASSERT_FALSE(bad_list);
  EXPECT_EQ(bad_list.error().text(), "http: builder error");
  // None of the refused calls reached the peer.
  EXPECT_TRUE(requests().empty());
  // A tab may stand in a header value.
  EXPECT_TRUE(itest::run(resend_send(c, "a\tb", simple(), std::nullopt)));
}

TEST_F(ResendPeer, AnswersOutsideTwoHundredsAndUnreadableBodies) {
  struct Case {
    std::string name;
    json answer;
    std::string want;  // "id=…" on success, else the error text
  };
  // The expected texts show several rules. A 299 status still succeeds, while 300 and above is an
  // error giving the status text and body. A Latin-1 body decodes correctly only when the content
  // type names that charset; otherwise the byte becomes U+FFFD. A 204, a numeric id or a missing
  // id all fail as decoding errors.
  std::vector<Case> cases = {
      {"s401",
       {{"status", 401},
        {"body", R"({"message":"bad key"})"},
        {"content_type", "application/json"}},
       R"(resend: 401 Unauthorized: {"message":"bad key"})"},
      {"s299", {{"status", 299}, {"body", R"({"id":"ok299"})"}}, "id=ok299"},
      {"s300", {{"status", 300}, {"body", "see"}}, "resend: 300 Multiple Choices: see"},
      {"s599", {{"status", 599}, {"body", "odd"}}, "resend: 599 <unknown status code>: odd"},
      {"s500",
       {{"status", 500}, {"body", "partial"}, {"short_body", true}},
       "resend: 500 Internal Server Error: "},
      {"latin",
       {{"status", 422},
        {"body", "caf\u00e9"},
        {"latin1", true},
        {"content_type", "text/plain; charset=ISO-8859-1"}},
       "resend: 422 Unprocessable Entity: caf\u00e9"},
      {"badutf8",
       {{"status", 400}, {"body", "caf\u00e9"}, {"latin1", true}},
       "resend: 400 Bad Request: caf\uFFFD"},
      {"s204", {{"status", 204}}, "http: error decoding response body"},
      {"numid", {{"status", 200}, {"body", R"({"id":5})"}}, "http: error decoding response body"},
      {"noid", {{"status", 200}, {"body", R"({"ok":true})"}}, "http: error decoding response body"},
      {"short",
       {{"status", 200}, {"body", R"({"id":"x"})"}, {"short_body", true}},
       "http: error decoding response body"},
  };
  for (const auto& c : cases) {
    auto r = itest::run(resend_send(client(c.name, c.answer), "k", simple(), std::nullopt));
    // Success is printed as id=<message id>, so one comparison covers both outcomes, and the case
    // name is shown when it fails.
    EXPECT_EQ(r ? "id=" + r->message_id.value_or("") : r.error().text(), c.want) << c.name;
  }
}

TEST_F(ResendPeer, NoAnswerIsAnErrorSendingTheRequest) {
  // The peer is told to stall for 10 and all three client limits are shorter. The timeout is
  // reported as a sending error naming the full URL.
  auto c = client("stall", {{"stall", 10}});
  c.limits = {std::chrono::seconds(5), std::chrono::seconds(2), std::chrono::seconds(3)};
  auto r = itest::run(resend_list_templates(c, "k"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "http: error sending request for url (" + c.origin + "/templates)");

  // Nothing is expected to listen on loopback port 1, so the refused connection reads as the same
  // kind of sending error.
  ResendClient closed{"https://127.0.0.1:1", {}};
  auto refused = itest::run(resend_send(closed, "k", simple(), std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "http: error sending request for url (https://127.0.0.1:1/emails)");
}

TEST_F(ResendPeer, TemplatesAreListedAndSent) {
  // t1 has an extra field, t2 has no subject and t3 has a null subject. to_json drops the extra
  // field and writes both absent subjects as null.
  auto c = client(
      "tpl",
      {{"status", 200},
       {"body", R"({"object":"list","data":[{"id":"t1","name":"Welcome","subject":"Hi","x":1},)"
                R"({"id":"t2","name":"Bare"},{"id":"t3","name":"Null","subject":null}]})"}});
  auto list = itest::run(resend_list_templates(c, "k"));
  ASSERT_TRUE(list) << list.error().text();
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& t : *list) out.push_back(to_json(t));
  EXPECT_EQ(
      out.dump(),
      R"([{"id":"t1","name":"Welcome","subject":"Hi"},{"id":"t2","name":"Bare","subject":null},{"id":"t3","name":"Null","subject":null}])");
  // Listing is a GET with an empty body and no Content-Type.
  EXPECT_EQ(requests()[0]["method"], "GET");
  EXPECT_EQ(requests()[0]["body"], "");
  EXPECT_EQ(header(requests()[0], "Content-Type"), "<none>");

  // An empty data array gives an empty list, while a body with no data member fails to decode.
  auto empty =
      itest::run(resend_list_templates(client("tplempty", {{"body", R"({"data":[]})"}}), "k"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto nodata =
      itest::run(resend_list_templates(client("tplnone", {{"body", R"({"items":[]})"}}), "k"));
  ASSERT_FALSE(nodata);
  EXPECT_EQ(nodata.error().text(), "http: error decoding response body");

  // The log is cleared so requests()[0] is this send's request.
  itest::write_text(log_, "");
  // Variables are forwarded as JSON with sorted keys, and an empty recipient list is sent as [].
  auto sent =
      itest::run(resend_send_template(client("tplsend", {{"body", R"({"id":"m9"})"}}), "k", "t1",
                                      "a@x.org", {}, json::parse(R"({"z":1,"a":[null,"é"]})")));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->message_id, "m9");
  EXPECT_FALSE(sent->imap_appended);
  EXPECT_EQ(requests()[0]["body"],
            R"({"from":"a@x.org","template_id":"t1","to":[],"variables":{"a":[null,"é"],"z":1}})");
  itest::write_text(log_, "");
  // A null variables value is sent as JSON null, not omitted.
  ASSERT_TRUE(itest::run(resend_send_template(client("tplsend", {{"body", R"({"id":"m9"})"}}), "k",
                                              "t1", "a@x.org", {"b@x.org"}, nullptr)));
  EXPECT_EQ(requests()[0]["body"],
            R"({"from":"a@x.org","template_id":"t1","to":["b@x.org"],"variables":null})");
}

TEST_F(ResendPeer, TheSentCopyFollowsAnAcceptedSend) {
  struct Appended {
    std::string folder, bytes;
    std::vector<std::string> flags;
  };
  std::vector<Appended> seen;
  bool refuse = false;
  // Replaces the IMAP append used for sent copies with a recorder; setting refuse makes it answer
  // an IMAP error.
  set_sent_appender([&](const imap::ImapConfig&, std::string folder, std::string bytes,
                        std::vector<std::string> flags) -> net::awaitable<Status> {
    seen.push_back({folder, bytes, flags});
    if (refuse) co_return AppError::imap("append to Sent: NO refused");
    co_return ok_status();
  });
  // These IMAP settings are never contacted, because the appender is replaced.
  SaveToSent save{{"127.0.0.1", 1, "u", "p", ostrel::net::Security::Ssl}, "Sent"};
  auto c = client("copy", {{"body", R"({"id":"c1"})"}});

  auto r = itest::run(resend_send(c, "k", simple(), save));
  ASSERT_TRUE(r);
  // An accepted send with SaveToSent makes one append to the named folder, flagged \Seen.
  EXPECT_EQ(r->imap_appended, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].folder, "Sent");
  EXPECT_EQ(seen[0].flags, std::vector<std::string>{"\\Seen"});
  EXPECT_NE(seen[0].bytes.find("Subject: Hi\r\n"), std::string::npos);

  refuse = true;
  // A refused append does not fail the send; it only sets imap_appended to false.
  auto refused = itest::run(resend_send(c, "k", simple(), save));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->imap_appended, false);

  // A message the builder refuses still goes out; only the copy is skipped.
  OutgoingMessage unbuildable = simple();
  unbuildable.from = "not an address";
  // The send succeeds without an append, as the count of two shows.
  auto no_copy = itest::run(resend_send(c, "k", unbuildable, save));
  ASSERT_TRUE(no_copy);
  EXPECT_EQ(no_copy->imap_appended, false);
  EXPECT_EQ(seen.size(), 2u);

  // A refused send makes no copy.
  auto failed = itest::run(resend_send(client("copyfail", {{"status", 503}}), "k", simple(), save));
  EXPECT_FALSE(failed);
  EXPECT_EQ(seen.size(), 2u);
  // Clears the recorder, whose lambda holds references to this test's locals, which stop existing
  // when the test ends.
  set_sent_appender(nullptr);
}

}  // namespace
}  // namespace ostrel::smtp

// The mailbox operations against a scripted server: what is sent, in which order, and how
// answers and refusals become results.
#include <gtest/gtest.h>

#include "imap/flag_store.hpp"
#include "imap/folders.hpp"
#include "imap/list_fetch.hpp"
#include "imap/move.hpp"
#include "support/scripted_imap.hpp"

namespace ostrel::imap {
namespace {

namespace asio = boost::asio;
using test::FakeServer;
using test::ImapLog;
using test::ok;
using Strings = std::vector<std::string>;

// With position 0, rfind can only match at the start, so this is a prefix test; an empty prefix
// matches every string.
bool starts(const std::string& s, std::string_view p) {
  return s.rfind(p, 0) == 0;
}

// A folder of `exists` messages; FETCH answers come from `fetch`.
test::ImapReply folder_server(std::uint32_t exists,
                              std::function<std::string(const std::string&)> fetch = {}) {
  // SELECT gets the exists count and a READ-WRITE OK. FETCH, UID FETCH and UID SEARCH go to
  // `fetch` when it is set, and every other command gets a bare OK.
  return [=](const std::string& tag, const std::string& cmd) -> std::string {
    if (starts(cmd, "SELECT")) {
      return "* " + std::to_string(exists) + " EXISTS\r\n" + ok(tag, "[READ-WRITE] selected");
    }
    // `fetch` supplies only the untagged lines; the tagged OK that completes the command is added
    // here.
    if (fetch && (starts(cmd, "FETCH") || starts(cmd, "UID FETCH") || starts(cmd, "UID SEARCH"))) {
      return fetch(cmd) + ok(tag);
    }
    return ok(tag);
  };
}

template <class T>
T run_on(FakeServer& server, std::function<asio::awaitable<T>(Session&)> op) {
  // The operation runs on a plain session against the server's port, and its awaited value is
  // returned as is.
  T out = test::on_plain_session<T>(server.port(), std::move(op));
  return out;
}

// Reduces a Status to "ok" or its error text, so a list of outcomes compares as one vector of
// strings.
std::string text_of(const Status& s) {
  return s ? "ok" : s.error().text();
}

TEST(ImapFetchRange, SequenceArithmetic) {
  struct Case {
    std::uint32_t exists, limit, offset;
    std::optional<SeqRange> want;
  };
  // Worked through: with 120 messages, limit 50 and offset 100, the top is 120 − 100 = 20 and the
  // range is clamped at 1, giving 1:20. A zero limit still yields one message (120:120, or 115:115
  // at offset 5). An offset equal to or past the count, or an empty folder, gives no range.
  for (const auto& c : std::vector<Case>{{120, 50, 100, SeqRange{1, 20}},
                                         {120, 50, 0, SeqRange{71, 120}},
                                         {120, 0, 0, SeqRange{120, 120}},
                                         {120, 0, 5, SeqRange{115, 115}},
                                         {10, 50, 0, SeqRange{1, 10}},
                                         {120, 50, 120, std::nullopt},
                                         {120, 50, 121, std::nullopt},
                                         {0, 50, 0, std::nullopt}}) {
    SCOPED_TRACE(std::to_string(c.exists) + "/" + std::to_string(c.limit) + "/" +
                 std::to_string(c.offset));
    EXPECT_EQ(fetch_range(c.exists, c.limit, c.offset), c.want);
  }
  // The UIDs are ordered highest first and the first n are kept: {4, 9, 1, 7} with n 2 gives {9,
  // 7}, and n 0 gives nothing.
  EXPECT_EQ(newest_uids({4, 9, 1, 7}, 2), (std::vector<std::uint32_t>{9, 7}));
  EXPECT_TRUE(newest_uids({4, 9}, 0).empty());
  // The set text keeps the given order and any repeats, joined by commas.
  EXPECT_EQ(uid_set_text({5, 3, 5}), "5,3,5");
}

// With 120 messages, limit 50 and offset 100 the request is FETCH 1:20. Of the four answers, the
// one without a UID is dropped. Sequence 90 lies outside 1:20, so it is dropped even though it has
// a UID. UIDs 11 and 30 remain, in answer order.
TEST(ImapListFetch, SendsTheRangeAndKeepsOnlyAnswersWithUidInRange) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server(
      {test::imap_script(folder_server(120,
                                       [](const std::string&) {
                                         // The {16} literal is exactly the 16 bytes of "Subject:
                                         // one" and two CRLFs, and the subject is read from it.
                                         return std::string(
                                             "* 1 FETCH (UID 11 FLAGS (\\Seen) INTERNALDATE "
                                             "\"05-Mar-2024 13:30:00 +0000\" RFC822.HEADER {16}\r\n"
                                             "Subject: one\r\n\r\n)\r\n"
                                             "* 2 FETCH (FLAGS (\\Flagged))\r\n"  // no UID
                                             "* 90 FETCH (UID 300 FLAGS ())\r\n"  // out of range
                                             "* 20 FETCH (UID 30 FLAGS ())\r\n");
                                       }),
                         log)});
  auto got = run_on<Result<std::vector<MessageSummary>>>(
      server, [](Session& s) { return fetch_messages(s, "INBOX", 50, 100); });
  ASSERT_TRUE(got) << got.error().text();
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0].uid, 11u);
  EXPECT_EQ((*got)[0].subject, "one");
  // Flags come back without their leading backslash: \Seen becomes "Seen".
  EXPECT_EQ((*got)[0].flags, Strings{"Seen"});
  EXPECT_EQ((*got)[1].uid, 30u);
  server.join();
  EXPECT_EQ(log->all(),
            (Strings{"SELECT \"INBOX\"", "FETCH 1:20 (UID FLAGS INTERNALDATE RFC822.HEADER)"}));
}

// An empty folder at offset 0 and a five-message folder at offset 5 both give no range. So only
// SELECT is sent, and the result is an empty list rather than an error.
TEST(ImapListFetch, EmptyFolderOrOffsetBeyondSendsNoFetch) {
  for (std::uint32_t offset : {0u, 5u}) {
    auto log = std::make_shared<ImapLog>();
    FakeServer server({test::imap_script(folder_server(offset == 0 ? 0 : 5), log)});
    auto got = run_on<Result<std::vector<MessageSummary>>>(
        server, [=](Session& s) { return fetch_messages(s, "Box", 10, offset); });
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    server.join();
    EXPECT_EQ(log->all(), Strings{"SELECT \"Box\""});
  }
}

// The two SEARCH lines together give UIDs 3, 17, 5 and 9. The newest two, 17 and 9, are requested
// highest first. The unrequested answer for UID 3 is ignored, so only two summaries return.
TEST(ImapListFetch, UnreadFetchesTheHighestUidsHighestFirst) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server(
      {test::imap_script(folder_server(9,
                                       [](const std::string& cmd) {
                                         if (starts(cmd, "UID SEARCH")) {
                                           return std::string("* SEARCH 3 17 5\r\n* SEARCH 9\r\n");
                                         }
                                         return std::string(
                                             "* 4 FETCH (UID 9 FLAGS ())\r\n"
                                             "* 8 FETCH (UID 17 FLAGS ())\r\n"
                                             "* 2 FETCH (UID 3 FLAGS ())\r\n");  // not asked for
                                       }),
                         log)});
  auto got = run_on<Result<std::vector<MessageSummary>>>(
      server, [](Session& s) { return fetch_unread(s, "INBOX", 2); });
  ASSERT_TRUE(got) << got.error().text();
  ASSERT_EQ(got->size(), 2u);
  server.join();
  EXPECT_EQ(log->all(), (Strings{"SELECT \"INBOX\"", "UID SEARCH UNSEEN",
                                 "UID FETCH 17,9 (UID FLAGS INTERNALDATE RFC822.HEADER)"}));
}

// Each case refuses one command with the same NO text. The error names the step that failed:
// select with the folder, fetch item, or uid_search with its criterion. The server's text follows
// "no response:".
TEST(ImapListFetch, RefusalsAreErrors) {
  struct Case {
    std::function<asio::awaitable<Result<std::vector<MessageSummary>>>(Session&)> op;
    std::string refused;  // the command the server refuses
    std::string want;
  };
  std::vector<Case> cases = {
      {[](Session& s) { return fetch_messages(s, "Gone", 5, 0); }, "SELECT",
       "imap: select Gone: no response: [NONEXISTENT] Mailbox doesn't exist: Gone"},
      {[](Session& s) { return fetch_messages(s, "INBOX", 5, 0); }, "FETCH",
       "imap: fetch item: no response: [NONEXISTENT] Mailbox doesn't exist: Gone"},
      {[](Session& s) { return fetch_unread(s, "INBOX", 5); }, "UID SEARCH",
       "imap: uid_search UNSEEN: no response: [NONEXISTENT] Mailbox doesn't exist: Gone"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.refused);
    auto log = std::make_shared<ImapLog>();
    FakeServer server({test::imap_script(
        [&](const std::string& tag, const std::string& cmd) -> std::string {
          if (starts(cmd, c.refused)) {
            return tag + " NO [NONEXISTENT] Mailbox doesn't exist: Gone\r\n";
          }
          if (starts(cmd, "SELECT")) return "* 3 EXISTS\r\n" + ok(tag);
          return ok(tag);
        },
        log)});
    // Every SELECT that is not refused reports 3 messages, so fetch_messages goes on to send a
    // FETCH in the second case.
    auto got = run_on<Result<std::vector<MessageSummary>>>(server, c.op);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().text(), c.want);
    server.join();
  }
}

// Three LIST lines cover the parsing. \Noselect and \noinferiors come out as \NoSelect and
// \NoInferiors, while an unknown attribute such as \X-Own is kept as sent. A NIL delimiter becomes
// JSON null. The name may be an atom, a quoted string or a {6} literal, and the literal's bytes
// are kept without any conversion.
TEST(ImapFolders, ListAnswersWithAttributeSpellingsAndNilDelimiter) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string&) {
        return "* LIST (\\HasNoChildren \\Sent) \"/\" Sent\r\n"
               "* LIST (\\Noselect \\noinferiors \\X-Own) NIL \"My Folder\"\r\n"
               "* LIST () \".\" {6}\r\nA&AOk-\r\n" +
               ok(tag);
      },
      log)});
  auto got =
      run_on<Result<std::vector<FolderInfo>>>(server, [](Session& s) { return list_folders(s); });
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(
      to_json(*got).dump(),
      R"([{"name":"Sent","path":"Sent","delimiter":"/","flags":["\\HasNoChildren","\\Sent"]},)"
      R"({"name":"My Folder","path":"My Folder","delimiter":null,)"
      R"("flags":["\\NoSelect","\\NoInferiors","\\X-Own"]},)"
      R"({"name":"A&AOk-","path":"A&AOk-","delimiter":".","flags":[]}])");
  server.join();
  EXPECT_EQ(log->all(), Strings{"LIST \"\" *"});
  // Standard attributes already in their usual spelling pass through attribute_text unchanged.
  for (std::string_view a : {"\\Marked", "\\Unmarked", "\\All", "\\Archive", "\\Drafts",
                             "\\Flagged", "\\Junk", "\\Trash"}) {
    EXPECT_EQ(attribute_text(a), a);
  }
}

TEST(ImapFolders, RefusedListIsAnError) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string&) { return tag + " BAD no\r\n"; }, log)});
  auto got =
      run_on<Result<std::vector<FolderInfo>>>(server, [](Session& s) { return list_folders(s); });
  ASSERT_FALSE(got);
  // A BAD to LIST becomes a "bad response" error carrying the server's text.
  EXPECT_EQ(got.error().text(), "imap: list: bad response: no");
  server.join();
}

// Counts are taken only when the answered name equals the requested one exactly, so "work" for
// "Work" gives 0 and 0. INBOX is the exception and matches in any case. A missing UNSEEN counts as
// 0, item order does not matter, and a quoted name with escaped quotes is unquoted before the
// comparison.
TEST(ImapFolders, StatusCountsMatchTheRequestedNameAndInboxInAnyCase) {
  struct Case {
    std::string folder, answer;
    std::uint32_t unseen, total;
  };
  for (const auto& c : std::vector<Case>{
           {"Work", "* STATUS Work (MESSAGES 7 UNSEEN 2)\r\n", 2, 7},
           {"Work", "* STATUS Work (MESSAGES 7)\r\n", 0, 7},
           {"Work", "* STATUS work (MESSAGES 7 UNSEEN 2)\r\n", 0, 0},  // another mailbox
           {"INBOX", "* STATUS inbox (MESSAGES 4 UNSEEN 1)\r\n", 1, 4},
           {"My \"Box\"", "* STATUS \"My \\\"Box\\\"\" (UNSEEN 3 MESSAGES 5)\r\n", 3, 5}}) {
    SCOPED_TRACE(c.answer);
    auto log = std::make_shared<ImapLog>();
    FakeServer server({test::imap_script(
        [&](const std::string& tag, const std::string&) { return c.answer + ok(tag); }, log)});
    auto got = run_on<Result<FolderStatus>>(server,
                                            [&](Session& s) { return folder_status(s, c.folder); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->unseen, c.unseen);
    EXPECT_EQ(got->total, c.total);
    server.join();
  }
  EXPECT_EQ(to_json(FolderStatus{1, 4}).dump(), R"({"unseen":1,"total":4})");
}

// Create sends no SELECT, while rename and delete are each preceded by SELECT "INBOX". Backslashes
// and quotes in names are escaped inside the quoted strings. The name containing a newline fails
// validation before anything is sent, so no fourth command appears in the log.
TEST(ImapFolders, ChangesSelectInboxFirstAndCarryTheServerText) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string& cmd) -> std::string {
        if (starts(cmd, "SELECT")) return tag + " NO nope\r\n";  // not examined
        if (starts(cmd, "DELETE")) return tag + " NO [NONEXISTENT] Mailbox doesn't exist\r\n";
        return ok(tag);
      },
      log)});
  auto got = run_on<std::vector<std::string>>(
      server, [](Session& s) -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> out;
        out.push_back(text_of(co_await create_folder(s, "a\\b")));
        out.push_back(text_of(co_await rename_folder(s, "Old", "New \"x\"")));
        out.push_back(text_of(co_await delete_folder(s, "Gone")));
        out.push_back(text_of(co_await create_folder(s, "bad\nname")));
        co_return out;
      });
  EXPECT_EQ(got, (Strings{"ok", "ok",
                          "imap: delete Gone: no response: [NONEXISTENT] Mailbox doesn't exist",
                          "imap: create bad\nname: validate: invalid character '\\n' in input"}));
  server.join();
  EXPECT_EQ(log->all(),
            (Strings{"CREATE \"a\\\\b\"", "SELECT \"INBOX\"", "RENAME \"Old\" \"New \\\"x\\\"\"",
                     "SELECT \"INBOX\"", "DELETE \"Gone\""}));
}

TEST(ImapFlags, StoreSendsTheUidSetInOrderWithRepeats) {
  // Add uses "+FLAGS", Remove uses "-FLAGS" and Replace uses "FLAGS". The flags go space-separated
  // inside parentheses, and an empty list gives "()".
  EXPECT_EQ(store_query(FlagMode::Add, {"\\Seen", "\\Flagged"}), "+FLAGS (\\Seen \\Flagged)");
  EXPECT_EQ(store_query(FlagMode::Replace, {}), "FLAGS ()");
  EXPECT_EQ(store_query(FlagMode::Remove, {"$Junk"}), "-FLAGS ($Junk)");
  auto log = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string& cmd) -> std::string {
        // The "UID STORE 9" prefix is checked first, so only UID 9 is refused and every other
        // store gets the generic answer.
        if (starts(cmd, "UID STORE 9")) return tag + " NO [CANNOT] keyword refused\r\n";
        if (starts(cmd, "UID STORE")) return "* 1 FETCH (UID 5 FLAGS (\\Seen))\r\n" + ok(tag);
        return ok(tag);
      },
      log)});
  auto got = run_on<std::vector<std::string>>(
      server, [](Session& s) -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> out;
        // Each store_flags call selects the folder again first, and the UID set text "5,3,5" is
        // sent verbatim, repeat included.
        out.push_back(text_of(co_await store_flags(s, "INBOX", "5,3,5", "+FLAGS (\\Seen)")));
        out.push_back(text_of(co_await store_flags(s, "INBOX", "9", "+FLAGS (odd)")));
        co_return out;
      });
  EXPECT_EQ(got, (Strings{"ok", "imap: uid_store: no response: [CANNOT] keyword refused"}));
  server.join();
  EXPECT_EQ(log->all(), (Strings{"SELECT \"INBOX\"", "UID STORE 5,3,5 +FLAGS (\\Seen)",
                                 "SELECT \"INBOX\"", "UID STORE 9 +FLAGS (odd)"}));
}

TEST(ImapFlags, ModeIsReadExactly) {
  EXPECT_EQ(*read_flag_mode("add"), FlagMode::Add);
  EXPECT_EQ(*read_flag_mode("replace"), FlagMode::Replace);
  // Only the lowercase names are accepted. "Add" is refused with a message listing the variants,
  // and a non-string JSON value is an error too.
  EXPECT_EQ(read_flag_mode("Add").error(),
            "unknown variant `Add`, expected one of `add`, `remove`, `replace`");
  EXPECT_FALSE(read_flag_mode(nlohmann::json(1)));
}

// An empty UID list succeeds at once, even with an invalid flag, so it is checked before the
// flags. Each bad flag with UID 1 fails validation, and neither case opens a connection.
TEST(ImapFlags, EmptyUidListOrBadFlagSendsNothing) {
  FakeServer server({});
  ImapConfig cfg{"127.0.0.1", server.port(), "u", "p", net::Security::Ssl};
  ImapConnectionPool pool(test::short_limits(std::chrono::seconds(2)));
  auto empty =
      test::run_async(pooled_store_flags(pool, cfg, "INBOX", {}, {"bad flag"}, FlagMode::Add));
  EXPECT_TRUE(empty);
  for (std::string bad :
       Strings{"a b", "x(", "\"q\"", "a\\b", "{3}", std::string("n\0l", 3), "cr\r"}) {
    SCOPED_TRACE(bad);
    auto got = test::run_async(
        pooled_store_flags(pool, cfg, "INBOX", {1}, {"\\Seen", bad}, FlagMode::Add));
    ASSERT_FALSE(got);
    EXPECT_TRUE(starts(got.error().text(), "imap: uid_store: validate: invalid flag"))
        << got.error().text();
  }
  // No connection was accepted for any of the calls above.
  EXPECT_EQ(server.accepted(), 0);
}

// A server without MOVE: the fallback's steps in order, and each step's failure named.
TEST(ImapMove, FallbackOrderAndTheFailingStep) {
  struct Case {
    std::string refused;  // the fallback step the server refuses
    std::string want;
  };
  for (const auto& c : std::vector<Case>{
           {"", "ok"},
           {"UID COPY", "imap: uid_copy: no response: [TRYCREATE] no such mailbox"},
           {"UID STORE", "imap: uid_store: no response: [TRYCREATE] no such mailbox"},
           {"UID EXPUNGE", "imap: uid_expunge: no response: [TRYCREATE] no such mailbox"}}) {
    SCOPED_TRACE(c.refused);
    auto log = std::make_shared<ImapLog>();
    FakeServer server({test::imap_script(
        [&](const std::string& tag, const std::string& cmd) -> std::string {
          if (starts(cmd, "UID MOVE")) return tag + " BAD unknown command\r\n";
          // An empty `refused` must be skipped, because the prefix test matches every command when
          // the prefix is empty.
          if (!c.refused.empty() && starts(cmd, c.refused)) {
            return tag + " NO [TRYCREATE] no such mailbox\r\n";
          }
          if (starts(cmd, "UID EXPUNGE")) return "* 3 EXPUNGE\r\n" + ok(tag);
          return ok(tag);
        },
        log)});
    auto got = run_on<std::string>(server, [](Session& s) -> asio::awaitable<std::string> {
      // The destination's quotes are escaped in every fallback command, as the expected log shows.
      co_return text_of(co_await move_uid(s, "INBOX", "Arch \"1\"", 7));
    });
    EXPECT_EQ(got, c.want);
    server.join();
    Strings want{"SELECT \"INBOX\"", "UID MOVE 7 \"Arch \\\"1\\\"\"",
                 "UID COPY 7 \"Arch \\\"1\\\"\"", "UID STORE 7 +FLAGS (\\Deleted)",
                 "UID EXPUNGE 7"};
    // The log stops at the refused step. A refused COPY leaves SELECT, MOVE and COPY (3 commands),
    // and a refused STORE leaves 4. A refused EXPUNGE still shows all five.
    if (c.refused == "UID COPY") want.resize(3);
    if (c.refused == "UID STORE") want.resize(4);
    EXPECT_EQ(log->all(), want);
  }
}

// When UID MOVE is answered OK, no fallback commands follow. A refused SELECT of "Nope" ends the
// second move before any MOVE is sent.
TEST(ImapMove, MoveAloneWhenTheServerHasIt) {
  auto log = std::make_shared<ImapLog>();
  FakeServer server({test::imap_script(
      [](const std::string& tag, const std::string& cmd) -> std::string {
        if (starts(cmd, "SELECT") && cmd.find("Nope") != std::string::npos) {
          return tag + " NO no such folder\r\n";
        }
        return ok(tag);
      },
      log)});
  auto got = run_on<std::vector<std::string>>(
      server, [](Session& s) -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> out;
        out.push_back(text_of(co_await move_uid(s, "INBOX", "Archive", 7)));
        out.push_back(text_of(co_await move_uid(s, "Nope", "Archive", 7)));
        co_return out;
      });
  EXPECT_EQ(got, (Strings{"ok", "imap: select Nope: no response: no such folder"}));
  server.join();
  EXPECT_EQ(log->all(), (Strings{"SELECT \"INBOX\"", "UID MOVE 7 \"Archive\"", "SELECT \"Nope\""}));
}

}  // namespace
}  // namespace ostrel::imap

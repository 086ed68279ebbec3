/*
 * Runs a small command table through the real dispatcher to pin down name matching,
 * argument-reading errors, and the text of errors and outcomes. Harness gives AppState a
 * two-thread pool as its runtime and routes post_to_ui onto a local io_context. After each
 * dispatch it pumps that context until the reply callback fires, so immediate commands and pool
 * tasks are read the same way. The AppError tests fix the 'kind: detail' text for each kind shown
 * and how to_outcome turns results into outcomes.
 */
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"

namespace ostrel {
namespace {

namespace net = boost::asio;
using json = nlohmann::json;

// A table with one command of each reading kind, run through the real dispatcher.
CommandTable probe_table() {
  CommandTable t;
  // at_once commands return their outcome directly; slow_task below is registered with as_task as
  // a coroutine, and its test expects the answer to come back through the UI context.
  t.push_back(at_once("ping", [](CommandCall&) { return CommandOutcome::success("pong"); }));
  t.push_back(at_once("read_u32",
                      [](CommandCall& c) { return CommandOutcome::success(c.arg().u32("uid")); }));
  t.push_back(at_once("read_offset", [](CommandCall& c) {
    auto off = c.arg().optional_u32("offset");
    return CommandOutcome::success(off ? json(*off) : json("none"));
  }));
  // Reads uid, flags and mode in that order, so the first bad or missing one is the one reported.
  t.push_back(at_once("imap_set_flags", [](CommandCall& c) {
    auto a = c.arg();
    a.u32("uid");
    a.text_list("flags");
    a.text("mode");
    return CommandOutcome::success();
  }));
  t.push_back(as_task("slow_task", [](CommandCall& c) -> net::awaitable<CommandOutcome> {
    co_return CommandOutcome::success(c.arg().i64("accountId"));
  }));
  return t;
}

struct Harness {
  net::io_context ui;
  AppState state;
  CommandTable table = probe_table();

  Harness() {
    // Both are set before any call: tasks run on the pool, and answers reach the caller through
    // post_to_ui.
    state.runtime = std::make_shared<net::thread_pool>(2);
    state.post_to_ui = [this](UiTask t) { net::post(ui, std::move(t)); };
  }
  // Joining waits for pool work still running, so no task outlives state or ui, which are
  // destroyed after this body.
  ~Harness() { state.runtime->join(); }

  std::optional<CommandOutcome> call(const std::string& name, json args) {
    std::optional<CommandOutcome> out;
    bool handled = dispatch(table, CommandCall{name, std::move(args), state},
                            [&](CommandOutcome o) { out = std::move(o); });
    // dispatch returns false for an unknown name without calling back, so the harness builds the
    // not-found failure itself.
    if (!handled) return CommandOutcome::failure(not_found_text(name));
    while (!out) {
      // run_one returns at once and stops the context when nothing is queued, so restart is needed
      // before each try; the loop spins until a pool thread posts the answer.
      ui.restart();
      ui.run_one();
    }
    return out;
  }
};

TEST(Dispatcher, MatchesNamesExactly) {
  Harness h;
  EXPECT_EQ(h.call("ping", json::object())->value, "pong");
  // Matching is case-sensitive and does not trim, and the name goes into the message verbatim,
  // which is why 'ping ' yields two spaces.
  EXPECT_EQ(h.call("Ping", json::object())->error, "Command Ping not found");
  EXPECT_EQ(h.call("ping ", json::object())->error, "Command ping  not found");
}

TEST(Dispatcher, ReadsArgumentsWithTheReadersMessages) {
  struct Case {
    const char* cmd;
    json args;
    bool ok;
    json value;
    const char* error;
  };
  // Keys that are not asked for are ignored. -1 and 4294967296 fall outside u32, and 4294967295 is
  // the largest accepted. A null counts as absent for optional_u32 but is a type error for u32. A
  // string in place of an object is reported as a bytes payload.
  const Case cases[] = {
      {"read_u32", {{"uid", 7}}, true, 7, ""},
      {"read_u32", {{"uid", 7}, {"extra", "ignored"}}, true, 7, ""},
      {"read_u32",
       {{"uid", -1}},
       false,
       nullptr,
       "invalid args `uid` for command `read_u32`: invalid value: integer `-1`, expected u32"},
      {"read_u32",
       {{"uid", 1.5}},
       false,
       nullptr,
       "invalid args `uid` for command `read_u32`: invalid type: floating point `1.5`, expected "
       "u32"},
      {"read_u32",
       {{"uid", 4294967296ull}},
       false,
       nullptr,
       "invalid args `uid` for command `read_u32`: invalid value: integer `4294967296`, expected "
       "u32"},
      {"read_u32", {{"uid", 4294967295ull}}, true, 4294967295ull, ""},
      {"read_u32",
       {{"uid", nullptr}},
       false,
       nullptr,
       "invalid args `uid` for command `read_u32`: invalid type: null, expected u32"},
      {"read_offset", json::object(), true, "none", ""},
      {"read_offset", {{"offset", nullptr}}, true, "none", ""},
      {"read_offset", {{"offset", 50}}, true, 50, ""},
      {"read_offset",
       {{"offset", -1}},
       false,
       nullptr,
       "invalid args `offset` for command `read_offset`: invalid value: integer `-1`, expected "
       "u32"},
      {"imap_set_flags",
       {{"uid", 1}, {"flags", {"\\Seen"}}},
       false,
       nullptr,
       "invalid args `mode` for command `imap_set_flags`: command imap_set_flags missing required "
       "key mode"},
      {"imap_set_flags",
       {{"uid", 1}, {"flags", {1}}, {"mode", "add"}},
       false,
       nullptr,
       "invalid args `flags` for command `imap_set_flags`: invalid type: integer `1`, expected a "
       "string"},
      {"read_u32", "raw", false, nullptr,
       "invalid args `uid` for command `read_u32`: command read_u32 expected a value for key uid "
       "but the IPC call used a bytes payload"},
  };
  Harness h;
  for (const auto& c : cases) {
    auto out = h.call(c.cmd, c.args);
    SCOPED_TRACE(std::string(c.cmd) + " " + c.args.dump());
    EXPECT_EQ(out->ok, c.ok);
    if (c.ok)
      EXPECT_EQ(out->value, c.value);
    else
      EXPECT_EQ(out->error, c.error);
  }
}

TEST(Dispatcher, TasksAnswerOnTheUiThreadAndReportReadingErrors) {
  Harness h;
  // A negative value comes back intact from i64. A missing key inside a task reaches the caller as
  // a failed outcome with the same text a synchronous command gives.
  auto ok = h.call("slow_task", {{"accountId", -5}});
  EXPECT_TRUE(ok->ok);
  EXPECT_EQ(ok->value, -5);
  auto bad = h.call("slow_task", json::object());
  EXPECT_EQ(bad->error,
            "invalid args `accountId` for command `slow_task`: command slow_task missing "
            "required key accountId");
}

TEST(AppErrorText, KindWordColonDetail) {
  EXPECT_EQ(AppError::io("No such file or directory (os error 2)").text(),
            "io: No such file or directory (os error 2)");
  EXPECT_EQ(AppError::tls("handshake failed").text(), "tls: handshake failed");
  EXPECT_EQ(AppError::imap("login: no response: bad password").text(),
            "imap: login: no response: bad password");
  EXPECT_EQ(AppError::smtp("x").text(), "smtp: x");
  EXPECT_EQ(AppError::resend("x").text(), "resend: x");
  EXPECT_EQ(AppError::parse("x").text(), "parse: x");
  EXPECT_EQ(AppError::config("no main window").text(), "config: no main window");
  EXPECT_EQ(AppError::http("x").text(), "http: x");
  EXPECT_EQ(AppError::json("x").text(), "json: x");
  // An error_code builds the same text as the spelled-out message, including the '(os error 2)'
  // suffix.
  EXPECT_EQ(AppError::io(std::make_error_code(std::errc::no_such_file_or_directory)).text(),
            "io: No such file or directory (os error 2)");
}

TEST(AppErrorText, OutcomesOfCommandsWithAndWithoutValues) {
  EXPECT_TRUE(to_outcome(ok_status()).value.is_null());
  EXPECT_EQ(to_outcome(Result<std::string>(AppError::imap("x"))).error, "imap: x");
  // A Result whose error is a plain string passes that string through without a kind word.
  EXPECT_EQ(to_outcome(Result<std::string, std::string>(fail(std::string("bare")))).error, "bare");
}

}  // namespace
}  // namespace ostrel

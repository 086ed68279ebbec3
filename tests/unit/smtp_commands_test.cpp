// The send commands through the real dispatcher and command table.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"
#include "support/fake_server.hpp"

namespace ostrel {
namespace {

namespace asio = boost::asio;
using json = nlohmann::json;

// Runs one command to completion. dispatch hands the work to a two-thread pool and posts UI tasks
// to a local io_context. This loop drains that context one task at a time until the completion
// callback has stored an outcome.
CommandOutcome call(const std::string& name, json args) {
  asio::io_context ui;
  AppState state;
  state.runtime = std::make_shared<asio::thread_pool>(2);
  // The lambda captures ui by reference, so any UI task must run before call returns; the loop
  // below ensures this for the task that sets out.
  state.post_to_ui = [&ui](UiTask t) { asio::post(ui, std::move(t)); };
  std::optional<CommandOutcome> out;
  EXPECT_TRUE(dispatch(command_table(), CommandCall{name, std::move(args), state},
                       [&](CommandOutcome o) { out = std::move(o); }));
  while (!out) {
    // run_one leaves the context stopped once it runs out of work. Without restart, a task posted
    // later would never run.
    ui.restart();
    ui.run_one();
  }
  // Joining the pool ensures no background task still uses state or ui once they leave scope.
  state.runtime->join();
  return *out;
}

json smtp_config(std::uint16_t port) {
  return {{"host", "localhost"},
          {"port", port},
          {"username", "u"},
          {"password", "p"},
          {"security", "none"}};
}

const json kMessage = {
    {"from", "a@example.com"}, {"to", {"b@example.com"}}, {"subject", "s"}, {"text", "hi"}};

TEST(SendCommands, AnswersAndArgumentErrors) {
  // The script answers the greeting, then an EHLO offering AUTH PLAIN. It then answers AUTH, MAIL
  // FROM, one RCPT and DATA in that order, with one RCPT because kMessage has one recipient.
  // Finally it reads the body up to the lone dot line and answers QUIT.
  test::FakeServer server({[](test::FakeConn& c) {
    c.send("220 fake\r\n");
    c.read_line();
    c.send("250-fake\r\n250 AUTH PLAIN\r\n");
    for (const char* reply : {"235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
      c.read_line();
      c.send(reply);
    }
    while (c.read_line() != ".\r\n") {
    }
    c.send("250 queued as X1\r\n");
    c.read_line();
    c.send("221 bye\r\n");
  }});
  auto sent = call("smtp_send", {{"config", smtp_config(server.port())}, {"message", kMessage}});
  ASSERT_TRUE(sent.ok) << sent.error;
  // The message id is the final DATA reply text with its code removed.
  EXPECT_EQ(sent.value, json::parse(R"({"messageId":"queued as X1"})"));
  server.join();

  struct Case {
    std::string name;
    json args;
    std::string want;
  };
  // Each case fails at a different stage. Argument errors name the key and the command, while
  // transport and HTTP failures carry their own prefixes. Port 1 has no listener, so the
  // connection is refused.
  std::vector<Case> cases = {
      {"smtp_send",
       {{"message", kMessage}},
       "invalid args `config` for command `smtp_send`: command smtp_send missing required key "
       "config"},
      {"smtp_send",
       {{"config",
         {{"host", "h"}, {"port", 1}, {"username", "u"}, {"password", "p"}, {"security", "SSL"}}},
        {"message", kMessage}},
       "invalid args `config` for command `smtp_send`: unknown variant `SSL`, expected one of "
       "`ssl`, `starttls`, `none`"},
      {"smtp_send",
       {{"config", smtp_config(1)}, {"message", kMessage}, {"saveToSent", 5}},
       "invalid args `saveToSent` for command `smtp_send`: invalid type: integer `5`, expected "
       "struct SaveToSent"},
      {"smtp_test_connection",
       {{"config", smtp_config(1)}},
       "smtp: test: Connection error: Connection refused (os error 111)"},
      {"resend_send",
       {{"apiKey", "k\n"}, {"message", kMessage}, {"saveToSent", nullptr}},
       "http: builder error"},
      {"resend_list_templates", {{"apiKey", "\x01"}}, "http: builder error"},
      {"resend_send_template",
       {{"apiKey", "k"}, {"templateId", "t"}, {"from", "a"}, {"to", {"b"}}},
       "invalid args `variables` for command `resend_send_template`: command "
       "resend_send_template missing required key variables"},
  };
  // Each call builds its own state and pool, so cases share nothing.
  for (const auto& c : cases) {
    auto r = call(c.name, c.args);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, c.want) << c.name;
  }
}

}  // namespace
}  // namespace ostrel

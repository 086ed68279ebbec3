#include <gtest/gtest.h>

#include <set>

#include "lib/app_state.hpp"
#include "shell/bridge.hpp"
#include "shell/event_registry.hpp"
#include "shell/permissions.hpp"
#include "tests/unit/fake_window.hpp"

namespace ostrel::shell {
namespace {

const Caller kMain{"main", true};

TEST(Permissions, TheTableHoldsEachGrantOnceIn19Namespaces) {
  auto ops = allowed_operations();
  std::set<std::string_view> keys(ops.begin(), ops.end());
  EXPECT_EQ(keys.size(), 152u);
  std::set<std::string> namespaces;
  for (auto k : keys) {
    ASSERT_TRUE(k.starts_with("plugin:")) << k;
    namespaces.insert(std::string(k.substr(7, k.find('|') - 7)));
  }
  EXPECT_EQ(namespaces.size(), 19u);
}

TEST(Permissions, AdmitsTheGrantedAndRefusesTheRest) {
  struct Case {
    const char* key;
    bool admitted;
  };
  const Case cases[] = {
      {"plugin:window|start_dragging", true},
      {"plugin:sql|execute", true},
      {"plugin:autostart|enable", true},
      {"plugin:window|set_size", true},
      {"plugin:fs|read_file", true},
      {"plugin:http|fetch", true},
      {"plugin:window|set_always_on_top", false},
      {"plugin:window|create", false},
      {"plugin:window|destroy", false},
      {"plugin:window|set_decorations", false},
      {"plugin:window|set_size_constraints", false},
      {"plugin:opener|open_path", false},
      {"plugin:os|hostname", false},
      {"plugin:fs|write_file", false},
      {"plugin:fs|remove", false},
      {"plugin:fs|rename", false},
      {"plugin:shell|execute", false},
      {"plugin:window|show ", false},
      {"plugin:WINDOW|show", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_admitted(c.key, kMain), c.admitted) << c.key;
}

TEST(Permissions, OnlyTheMainWindowsOwnPagesAreAdmitted) {
  EXPECT_FALSE(is_admitted("plugin:window|show", Caller{"other", true}));
  EXPECT_FALSE(is_admitted("plugin:window|show", Caller{"main", false}));
}

TEST(Permissions, TheOpenerScopeAdmitsMailTelAndWebUrlsOnly) {
  for (auto url : {"https://example.org/x?y", "http://127.0.0.1:8080/", "mailto:a@b.example",
                   "tel:+441234", "HTTPS://EXAMPLE.ORG/"}) {
    EXPECT_TRUE(opener_url_allowed(url)) << url;
  }
  for (auto url : {"file:///etc/passwd", "data:text/html,x", "javascript:alert(1)",
                   "ostrel://app/index.html", "ftp://x", "https:/x", "", "mailto"}) {
    EXPECT_FALSE(opener_url_allowed(url)) << url;
  }
}

struct BridgeFixture : ::testing::Test {
  AppState state;
  FakeWindow window;
  std::vector<std::string> events;
  BridgeFixture() {
    state.main_window = [this]() -> Window* { return &window; };
    state.exit_app = [](int) {};
    state.emit_event = [this](const std::string& e, const nlohmann::json&) { events.push_back(e); };
  }
  nlohmann::json call(const std::string& cmd, nlohmann::json args = nlohmann::json::object(),
                      const std::string& label = "main") {
    nlohmann::json answer;
    handle_page_call({{"cmd", cmd}, {"args", args}}, state, label,
                     [&](nlohmann::json r) { answer = std::move(r); });
    return answer;
  }
};

TEST_F(BridgeFixture, ARefusedOperationRejectsWithTheRefusalAndRunsNothing) {
  auto r = call("plugin:window|set_always_on_top", {{"value", true}});
  EXPECT_EQ(r["ok"], false);
  EXPECT_EQ(r["error"],
            "window.set_always_on_top not allowed. Permissions associated with this command: "
            "window:allow-set_always_on_top");
  EXPECT_EQ(call("plugin:window|show", {}, "other")["ok"], false);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BridgeFixture, AdmittedOperationsRunAndAnswer) {
  EXPECT_EQ(call("plugin:window|set_size", {{"width", 1000}, {"height", 700}}), ok_reply(nullptr));
  EXPECT_EQ(call("plugin:window|outer_position"), ok_reply({{"x", 10}, {"y", 20}}));
  auto monitors = call("plugin:window|available_monitors");
  ASSERT_EQ(monitors["value"].size(), 2u);
  EXPECT_EQ(monitors["value"][1]["position"]["x"], 1920);
  EXPECT_EQ(monitors["value"][1]["scaleFactor"], 2.0);
  EXPECT_EQ(call("plugin:app|version"), ok_reply("0.4.0"));
  EXPECT_EQ(call("plugin:os|platform"), ok_reply("linux"));
  EXPECT_EQ(window.calls, std::vector<std::string>{"set_size 1000x700"});
}

TEST_F(BridgeFixture, BadArgumentsFailBeforeTheOperationRuns) {
  auto r = call("plugin:window|set_size", {{"width", "wide"}, {"height", 700}});
  EXPECT_EQ(r["ok"], false);
  EXPECT_EQ(r["error"],
            "invalid args `width` for command `set_size`: invalid type: string \"wide\", "
            "expected i64");
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BridgeFixture, ScopesRefuseFileSystemHttpAndOtherUrlSchemes) {
  EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", "/etc/passwd"}})["error"],
            "forbidden path: /etc/passwd");
  EXPECT_EQ(call("plugin:fs|exists", {{"path", "/"}})["ok"], false);
  EXPECT_EQ(
      call("plugin:http|fetch", {{"clientConfig", {{"url", "https://example.org/"}}}})["error"],
      "url not allowed on the configured scope: https://example.org/");
  EXPECT_EQ(call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}})["error"],
            "Not allowed to open url file:///etc/passwd");
}

TEST_F(BridgeFixture, GrantedOperationsThisShellDoesNotOfferSaySo) {
  EXPECT_EQ(call("plugin:menu|new"), error_reply("plugin:menu|new is not supported"));
}

TEST_F(BridgeFixture, TheProgramsOwnCommandsNeedNoGrant) {
  EXPECT_EQ(call("ping", {}, "other"), ok_reply("pong"));
  EXPECT_EQ(call("get_database_url"), ok_reply(""));
}

TEST_F(BridgeFixture, PageEventListenersAreCountedUntilRemoved) {
  auto id = call("plugin:event|listen", {{"event", "window:close-requested"}})["value"];
  ASSERT_TRUE(id.is_number());
  EXPECT_TRUE(page_listens(kEventCloseRequested));
  EXPECT_EQ(call("plugin:event|emit", {{"event", "custom"}, {"payload", 1}}), ok_reply(nullptr));
  EXPECT_EQ(events, std::vector<std::string>{"custom"});
  EXPECT_EQ(call("plugin:event|unlisten", {{"eventId", id}}), ok_reply(nullptr));
  EXPECT_FALSE(page_listens(kEventCloseRequested));
}

}  // namespace
}  // namespace ostrel::shell

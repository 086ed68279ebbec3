#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "shell/tray_setup.hpp"
#include "tests/unit/fake_window.hpp"

namespace ostrel::shell {
namespace {

struct FakeTray final : Tray {
  std::optional<TraySpec> spec;
  Status create(TraySpec s) override {
    spec = std::move(s);
    return Unit{};
  }
};

struct TrayFixture : ::testing::Test {
  AppState state;
  FakeWindow window;
  FakeTray tray;
  Desktop desktop;
  std::vector<int> exits;
  TrayFixture() {
    desktop.tray = &tray;
    state.desktop = &desktop;
    state.main_window = [this]() -> Window* { return &window; };
    state.exit_app = [this](int code) { exits.push_back(code); };
  }
};

TEST_F(TrayFixture, TheIconCarriesTheTooltipAndTheTwoItems) {
  ASSERT_TRUE(build_tray_icon(state));
  ASSERT_TRUE(tray.spec);
  EXPECT_EQ(tray.spec->id, "main");
  EXPECT_EQ(tray.spec->tooltip, "Ostrel");
  ASSERT_EQ(tray.spec->menu.size(), 2u);
  EXPECT_EQ(tray.spec->menu[0].id, "show");
  EXPECT_EQ(tray.spec->menu[0].text, "Show Ostrel");
  EXPECT_EQ(tray.spec->menu[1].id, "quit");
  EXPECT_EQ(tray.spec->menu[1].text, "Quit");
  EXPECT_FALSE(tray.spec->menu_on_left_click);
  EXPECT_EQ(tray.spec->icon.rgba, default_window_icon().rgba);
}

TEST_F(TrayFixture, OnlyAReleasedLeftClickShowsTheWindow) {
  ASSERT_TRUE(build_tray_icon(state));
  tray.spec->on_icon_event({TrayClick::Button::Right, true});
  tray.spec->on_icon_event({TrayClick::Button::Left, false});
  tray.spec->on_icon_event({TrayClick::Button::Middle, true});
  EXPECT_TRUE(window.calls.empty());
  tray.spec->on_icon_event({TrayClick::Button::Left, true});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST_F(TrayFixture, ShowRestoresAndQuitExitsWithZero) {
  ASSERT_TRUE(build_tray_icon(state));
  tray.spec->on_menu_event("Show");
  tray.spec->on_menu_event("quit ");
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(exits.empty());
  tray.spec->on_menu_event("show");
  EXPECT_EQ(window.calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  tray.spec->on_menu_event("quit");
  EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(TrayFixture, WithoutAWindowShowDoesNothing) {
  state.main_window = []() -> Window* { return nullptr; };
  show_main_window(state);
  EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace ostrel::shell

/*
 * Sends log_frontend commands through the dispatcher and checks which lines reach the log file
 * under the frontend target.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dispatch/dispatcher.hpp"
#include "lib/app_state.hpp"
#include "log/log.hpp"
#include "tests/unit/temp_dir.hpp"

namespace ostrel {
namespace {

TEST(LogFrontend, WritesUnderTheFrontendTargetAtTheNamedLevel) {
  TempDir d;
  ASSERT_TRUE(log::open_file(d.path));
  AppState state;
  auto call = [&](const char* level, const char* message) {
    std::optional<CommandOutcome> out;
    dispatch(command_table(),
             CommandCall{"log_frontend", {{"level", level}, {"message", message}}, state},
             [&](CommandOutcome o) { out = std::move(o); });
    // The callback must have run before dispatch returns, with ok set and a null value.
    ASSERT_TRUE(out && out->ok && out->value.is_null());
  };
  call("warn", "first\nsecond line");
  call("debug", "dropped debug line");
  // Levels match only in lower case: WARN and the empty level both fall back to INFO. debug is
  // dropped because frontend logs from Info up.
  call("WARN", "capital level");
  call("error", "an error");
  call("", "empty level");
  // Flushes so buffered lines are in the file before it is read. The two-line message must appear
  // whole.
  log::flush();
  std::ifstream in(d.path / "Ostrel.log");
  std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("[frontend][WARN] first\nsecond line"), std::string::npos) << text;
  EXPECT_EQ(text.find("dropped debug line"), std::string::npos);
  EXPECT_NE(text.find("[frontend][INFO] capital level"), std::string::npos);
  EXPECT_NE(text.find("[frontend][ERROR] an error"), std::string::npos);
  EXPECT_NE(text.find("[frontend][INFO] empty level"), std::string::npos);
}

}  // namespace
}  // namespace ostrel

/*
 * Checks read_channel, the argument reader that turns a string of the form "__CHANNEL__:<id>" into
 * a channel reference. It is called through Args, the same way a command reads its arguments, on a
 * good value and on each kind of bad one.
 */
#include <gtest/gtest.h>

#include "dispatch/args.hpp"
#include "dispatch/channel_arg.hpp"

namespace ostrel {
namespace {

using json = nlohmann::json;

TEST(ChannelArg, ReadsTheReferenceText) {
  json args = {{"progress", "__CHANNEL__:42"}};
  // The number after the prefix becomes the id.
  EXPECT_EQ(Args("updater_stage", args).get("progress", read_channel).id, 42u);
}

TEST(ChannelArg, RefusesAnythingElse) {
  const char* frame = "invalid args `progress` for command `updater_stage`: ";
  const std::string expected = "a channel reference \"__CHANNEL__:<id>\"";
  // A value of the wrong JSON type is an 'invalid type'. A string that lacks the prefix, has no
  // digits, a sign, trailing characters or too large a number is an 'invalid value'.
  const std::pair<json, std::string> cases[] = {
      {json(7), "invalid type: integer `7`, expected " + expected},
      {json(nullptr), "invalid type: null, expected " + expected},
      {json("__CHANNEL__:"), "invalid value: string \"__CHANNEL__:\", expected " + expected},
      {json("__CHANNEL__:1x"), "invalid value: string \"__CHANNEL__:1x\", expected " + expected},
      {json("__CHANNEL__:-1"), "invalid value: string \"__CHANNEL__:-1\", expected " + expected},
      {json("__CHANNEL__:99999999999"),
       "invalid value: string \"__CHANNEL__:99999999999\", expected " + expected},
      {json("12"), "invalid value: string \"12\", expected " + expected},
  };
  for (const auto& [value, reason] : cases) {
    json args = {{"progress", value}};
    try {
      Args("updater_stage", args).get("progress", read_channel);
      // Reached only if read_channel accepted the value; the dump names which one.
      ADD_FAILURE() << value.dump();
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.what(), frame + reason);
    }
  }
}

}  // namespace
}  // namespace ostrel

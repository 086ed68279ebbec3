/*
 * Parses "__CHANNEL__:<id>" into a ChannelRef, rejecting non-strings and any text whose suffix is
 * not a complete unsigned 32-bit decimal.
 */
#include "dispatch/channel_arg.hpp"

#include <charconv>
#include <string_view>

namespace ostrel {

jsonr::Read<ChannelRef> read_channel(const nlohmann::json& v) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  constexpr std::string_view expected = "a channel reference \"__CHANNEL__:<id>\"";
  if (!v.is_string()) return fail(jsonr::invalid_type(v, expected));
  const std::string& text = v.get_ref<const std::string&>();
  // Without the prefix the view starts at the text's end, so it is empty and fails below;
  // "__CHANNEL__:42" gives 42, "__CHANNEL__:42x" and "__CHANNEL__:" fail.
  std::string_view digits =
      std::string_view(text).substr(text.starts_with(prefix) ? prefix.size() : text.size());
  ChannelRef out;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out.id);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    return fail(jsonr::invalid_value(v, expected));
  }
  return out;
}

}  // namespace ostrel

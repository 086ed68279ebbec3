#pragma once
// A channel the page hands over with a call: it travels as the text "__CHANNEL__:<id>".

#include <cstdint>

#include <nlohmann/json.hpp>

#include "json/json_read.hpp"

namespace ostrel {

struct ChannelRef {
  std::uint32_t id = 0;
};

// Reader for Args::get: call.arg().get("progress", read_channel).
jsonr::Read<ChannelRef> read_channel(const nlohmann::json& v);

}  // namespace ostrel

#pragma once
// What the message commands do with a message's raw bytes once fetched.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"

namespace ostrel::parser {

// The reader's view of the message as JSON, in its fixed key order.
Result<nlohmann::ordered_json> message_body_json(std::string raw, std::uint32_t uid);

// The decoded contents of attachment `index`, numbered as in the reader's view.
Result<std::string> attachment_bytes(std::string raw, std::uint32_t index);

}  // namespace ostrel::parser

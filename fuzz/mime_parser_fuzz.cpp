// The MIME walk and the reader's view over arbitrary bytes: no crash, and the JSON answer can
// always be written (every text valid UTF-8).

#include <cstddef>
#include <cstdint>
#include <string>

#include "parser/parsed_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string raw(reinterpret_cast<const char*>(data), size);
  auto msg = ostrel::parser::parse_mime(raw);
  if (!msg) return 0;
  auto view = ostrel::parser::build_parsed_message(*msg, 1);
  std::string json = ostrel::parser::to_json(view).dump();
  for (std::size_t i = 0; i < msg->attachments.size(); ++i) {
    if (!ostrel::parser::attachment_contents(*msg, i)) __builtin_trap();
  }
  return json.empty() ? 1 : 0;
}

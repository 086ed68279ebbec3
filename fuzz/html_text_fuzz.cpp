// html_to_plain_text over arbitrary bytes: no crash, and valid UTF-8 stays valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/utf8.hpp"
#include "parser/text_conversions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view html(reinterpret_cast<const char*>(data), size);
  std::string text = ostrel::parser::html_to_plain_text(html);
  if (ostrel::is_valid_utf8(html) && !ostrel::is_valid_utf8(text)) __builtin_trap();
  std::string back = ostrel::parser::plain_text_to_html(text);
  if (ostrel::is_valid_utf8(text) && !ostrel::is_valid_utf8(back)) __builtin_trap();
  return 0;
}

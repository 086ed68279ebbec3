#pragma once
// ASCII case folding for protocol keywords (never for mailbox names or other data).

#include <algorithm>
#include <string>
#include <string_view>

namespace ostrel::imap {

inline std::string ascii_upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return out;
}

}  // namespace ostrel::imap

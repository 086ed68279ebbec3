#pragma once
// SMTP replies: an incremental parser over the bytes read so far. It never reads the socket;
// the session reads and feeds it until a reply is complete.

#include <optional>
#include <string>
#include <vector>

#include "dispatch/result.hpp"

namespace ostrel::smtp {

struct Reply {
  int code = 0;
  std::vector<std::string> lines;  // the text after the code, one per reply line

  bool positive() const { return code >= 200 && code < 400; }
  std::string joined() const;  // the lines separated by blanks
};

// Takes one complete reply off the front of `buffer`: the reply, or none when more bytes are
// needed, or the reason it cannot be read.
Result<std::optional<Reply>, std::string> take_reply(std::string& buffer);

}  // namespace ostrel::smtp

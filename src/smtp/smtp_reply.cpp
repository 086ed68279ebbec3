/*
 * Parses SMTP replies from a receive buffer and joins the text of a multiline reply with spaces.
 */
#include "smtp/smtp_reply.hpp"

namespace ostrel::smtp {

namespace {

constexpr std::size_t kMaxReply = 64 * 1024;

bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string Reply::joined() const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ' ';
    out += lines[i];
  }
  return out;
}

// Takes one whole reply, possibly multiline, from the front of the buffer and erases it. If no
// complete reply is there yet, the buffer is left untouched and an empty optional is returned. For
// example, "250-a\r\n250 b\r\n" gives code 250 with lines a and b. A line with a different code,
// or with a character other than a space or hyphen after the digits, fails.
Result<std::optional<Reply>, std::string> take_reply(std::string& buffer) {
  Reply reply;
  std::size_t pos = 0;
  while (true) {
    std::size_t lf = buffer.find('\n', pos);
    if (lf == std::string::npos) {
      if (buffer.size() > kMaxReply) return fail(std::string("reply too long"));
      return std::optional<Reply>{};
    }
    std::size_t end = lf > pos && buffer[lf - 1] == '\r' ? lf - 1 : lf;
    std::string_view line(buffer.data() + pos, end - pos);
    if (line.size() < 3 || !digit(line[0]) || !digit(line[1]) || !digit(line[2]) ||
        (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
      return fail(std::string("invalid response"));
    }
    int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (reply.code && code != reply.code) return fail(std::string("invalid response"));
    reply.code = code;
    if (line.size() > 4) reply.lines.emplace_back(line.substr(4));
    pos = lf + 1;
    if (line.size() <= 3 || line[3] == ' ') break;
  }
  buffer.erase(0, pos);
  return std::optional<Reply>(std::move(reply));
}

}  // namespace ostrel::smtp

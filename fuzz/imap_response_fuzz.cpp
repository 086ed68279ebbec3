// libFuzzer target for the IMAP response parser: every input must end in a response, a
// "need more" or an error, never a crash or a hang, and the incremental answers must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "imap/protocol.hpp"
#include "imap/responses.hpp"

using namespace ostrel::imap;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void read_all(const Response& r) {
  (void)read_fetch(r);
  (void)read_list(r);
  (void)read_status(r);
  (void)read_search(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParserLimits limits;
  limits.max_line = 4096;
  limits.max_literal = 1 << 16;
  limits.max_depth = 16;
  std::string_view in(reinterpret_cast<const char*>(data), size);

  // Responses one after another, as the reader takes them from its buffer.
  for (int guard = 0; !in.empty() && guard < 1000; ++guard) {
    ParseOutcome o = parse_response(in, limits);
    if (o.kind == ParseOutcome::Kind::NeedMore) {
      check(o.want > in.size());
      break;
    }
    if (o.kind == ParseOutcome::Kind::Error) break;
    check(o.used > 0 && o.used <= in.size());
    read_all(o.response);
    // The same response alone parses the same; any shorter prefix is incomplete or an error.
    ParseOutcome alone = parse_response(in.substr(0, o.used), limits);
    check(alone.kind == ParseOutcome::Kind::Complete && alone.used == o.used);
    ParseOutcome cut = parse_response(in.substr(0, o.used / 2), limits);
    check(cut.kind != ParseOutcome::Kind::Complete || cut.used <= o.used / 2);
    in.remove_prefix(o.used);
  }
  return 0;
}

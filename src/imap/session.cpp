/*
 * Drives one IMAP connection. fill reads bytes into buf_, read_response parses complete responses
 * off its front, and run sends a tagged command and reads until its tagged completion. buf_, want_
 * and line_wait_ are shared by fill and read_response so the parser is skipped until enough bytes
 * have arrived. Untagged responses the caller's callback does not take, and tagged replies for
 * other tags, go to a bounded queue that keeps the newest. Parse errors and unexpected
 * continuations close the stream.
 */
#include "imap/session.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

namespace {

// Each read asks for at least 64 KiB. When the parser wants more (a literal), the chunk grows to
// the missing amount, capped at 4 MiB per read.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMaxReadChunk = 4u << 20;
// A cached session may sit for hours collecting untagged data nobody reads; keep the newest.
constexpr std::size_t kMaxUnsolicited = 1000;

constexpr const char* kProtocolTarget = "ostrel_lib::imap::protocol";

}  // namespace

std::string refusal_text(const Completion& c) {
  // Only Bad gets its own wording, so BYE reads as "no response". NO with code TRYCREATE and text
  // x gives "no response: [TRYCREATE] x".
  std::string out = c.status == RespStatus::Bad ? "bad response: " : "no response: ";
  if (!c.code.empty()) out += "[" + c.code + "] ";
  out += c.text;
  return out;
}

LibResult<Unit> expect_ok(const Completion& c) {
  if (c.ok()) return Unit{};
  return fail(refusal_text(c));
}

std::string net_error_text(const net::NetError& e) {
  // A closed connection gets a fixed text; other failures pass the stream's own message through.
  if (e.kind == net::NetErrorKind::Closed) return "connection lost";
  return e.message;
}

Session::Session(net::Stream stream, ParserLimits limits)
    : stream_(std::move(stream)), limits_(limits) {}

asio::awaitable<LibResult<Unit>> Session::fill(net::Duration limit) {
  std::size_t old = buf_.size();
  std::size_t chunk = kReadChunk;
  // With want_ 300000 and 1000 bytes buffered, the read asks for 299000 bytes; with want_ 1000 it
  // still reads the 64 KiB floor.
  if (want_ > old) chunk = std::clamp(want_ - old, kReadChunk, kMaxReadChunk);
  buf_.resize(old + chunk);
  auto n = co_await stream_.read_some(std::span<char>(buf_.data() + old, chunk), limit);
  // On failure the buffer shrinks back, so the unfilled bytes never count as data.
  if (!n) {
    buf_.resize(old);
    co_return fail(net_error_text(n.error()));
  }
  buf_.resize(old + *n);
  // A line still waiting for its end is only worth parsing again once one arrived.
  if (line_wait_ && std::string_view(buf_).substr(old).find('\n') == std::string_view::npos) {
    // Raising want_ past the current size makes read_response skip the parser and read again,
    // rather than re-parsing a long line after every chunk.
    want_ = buf_.size() + 1;
  }
  co_return Unit{};
}

asio::awaitable<LibResult<Response>> Session::read_response() {
  co_return co_await read_response(stream_.limits().io);
}

asio::awaitable<LibResult<Response>> Session::read_response(net::Duration limit) {
  for (;;) {
    // Parsing is skipped while the buffer is shorter than want_. After a complete response want_
    // is 0, so whatever is already buffered is parsed first, since several responses may arrive in
    // one read.
    if (!buf_.empty() && buf_.size() >= want_) {
      ParseOutcome o = parse_response(buf_, limits_);
      if (o.kind == ParseOutcome::Kind::Complete) {
        // Only the bytes of this response are consumed; data after it stays for the next call.
        buf_.erase(0, o.used);
        want_ = 0;
        line_wait_ = true;
        co_return std::move(o.response);
      }
      if (o.kind == ParseOutcome::Kind::Error) {
        // Every protocol violation ends here: the connection is not trusted any further.
        log::warn(kProtocolTarget, "unreadable response from the server: {}", o.error.message);
        stream_.close();
        buf_.clear();
        co_return fail("unable to parse response: " + o.error.message);
      }
      want_ = o.want;
      // A parser asking for exactly one more byte is taken as waiting for a line end. A larger
      // want is a literal, whose bytes may arrive without any newline.
      line_wait_ = o.want == buf_.size() + 1;
    }
    auto got = co_await fill(limit);
    if (!got) co_return fail(std::move(got).error());
  }
}

asio::awaitable<LibResult<std::string>> Session::send_command(std::string_view command) {
  // Tags run A1, A2, … per session, and the counter advances even when the send fails.
  std::string tag = "A" + std::to_string(next_tag_++);
  std::string line;
  line.reserve(tag.size() + command.size() + 3);
  line.append(tag).append(" ").append(command).append("\r\n");
  auto sent = co_await send_raw(line);
  if (!sent) co_return fail(std::move(sent).error());
  co_return tag;
}

asio::awaitable<LibResult<Unit>> Session::send_raw(std::string_view bytes) {
  auto sent = co_await stream_.write_all(bytes);
  if (!sent) co_return fail(net_error_text(sent.error()));
  co_return Unit{};
}

asio::awaitable<LibResult<Completion>> Session::read_until_tagged(const std::string& tag,
                                                                  const UntaggedFn& on_untagged) {
  for (;;) {
    auto r = co_await read_response();
    if (!r) co_return fail(std::move(r).error());
    Response& resp = *r;
    switch (resp.kind) {
      case Response::Kind::Tagged:
        if (resp.tag == tag) {
          co_return Completion{*resp.status, std::move(resp.code), std::move(resp.text)};
        }
        // A tagged reply for another tag does not end the wait; it is queued like unsolicited
        // data.
        queue_unsolicited(std::move(resp));
        break;
      case Response::Kind::Untagged:
        // With no callback, every untagged response is queued.
        if (!on_untagged || !on_untagged(resp)) queue_unsolicited(std::move(resp));
        break;
      case Response::Kind::Continuation:
        log::warn(kProtocolTarget, "unexpected continuation request from the server");
        // The stream is closed before returning, so this session cannot carry another command.
        stream_.close();
        co_return fail(std::string("unexpected continuation request"));
    }
  }
}

asio::awaitable<LibResult<Completion>> Session::run(std::string_view command,
                                                    const UntaggedFn& on_untagged) {
  auto tag = co_await send_command(command);
  if (!tag) co_return fail(std::move(tag).error());
  co_return co_await read_until_tagged(*tag, on_untagged);
}

net::Stream Session::release_stream() {
  buf_.clear();
  want_ = 0;
  return std::move(stream_);
}

void Session::queue_unsolicited(Response r) {
  // Once 1000 responses are held, each new one first drops the oldest.
  if (unsolicited_.size() >= kMaxUnsolicited) unsolicited_.pop_front();
  unsolicited_.push_back(std::move(r));
}

}  // namespace ostrel::imap

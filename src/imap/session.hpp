#pragma once
// One IMAP connection: the reader that feeds the response parser, tagged commands and the
// queue of unsolicited responses. Errors are the library's texts ("no response: …",
// "bad response: …", "connection lost", …); callers put the failed step in front.
//
// A session is used by one operation at a time. After any error it must be dropped.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/protocol.hpp"
#include "net/stream.hpp"

namespace ostrel::imap {

template <class T>
using LibResult = Result<T, std::string>;

// The tagged reply that ended a command.
struct Completion {
  RespStatus status = RespStatus::Ok;
  std::string code;
  std::string text;

  bool ok() const { return status == RespStatus::Ok; }
};

// "no response: [CODE] text" for NO, "bad response: [CODE] text" for BAD (BYE likewise).
std::string refusal_text(const Completion& c);
// OK passes; any other reply becomes its refusal text.
LibResult<Unit> expect_ok(const Completion& c);

// Sees each untagged response while a command runs; answers true when it took the response,
// false to leave it to the queue of unsolicited responses.
using UntaggedFn = std::function<bool(Response&)>;

class Session {
 public:
  explicit Session(net::Stream stream, ParserLimits limits = {});
  Session(Session&&) noexcept = default;
  Session& operator=(Session&&) noexcept = default;

  // The next response, within the stream's read limit (or the given one).
  boost::asio::awaitable<LibResult<Response>> read_response();
  boost::asio::awaitable<LibResult<Response>> read_response(net::Duration limit);

  // Sends "TAG command\r\n" and answers the tag.
  boost::asio::awaitable<LibResult<std::string>> send_command(std::string_view command);
  boost::asio::awaitable<LibResult<Unit>> send_raw(std::string_view bytes);

  // Reads up to the tagged reply of `tag`. Untagged responses go to `on_untagged`, else to
  // the queue; a continuation request here is a protocol error.
  boost::asio::awaitable<LibResult<Completion>> read_until_tagged(const std::string& tag,
                                                                  const UntaggedFn& on_untagged);
  // send_command + read_until_tagged.
  boost::asio::awaitable<LibResult<Completion>> run(std::string_view command,
                                                    const UntaggedFn& on_untagged = {});

  // Hands the connection over (STARTTLS); whatever was read beyond the last response is
  // discarded.
  net::Stream release_stream();

  std::deque<Response>& unsolicited() { return unsolicited_; }
  void queue_unsolicited(Response r);
  net::Stream& stream() { return stream_; }

 private:
  boost::asio::awaitable<LibResult<Unit>> fill(net::Duration limit);

  net::Stream stream_;
  ParserLimits limits_;
  std::string buf_;
  std::size_t want_ = 0;   // parse again once the buffer holds this much
  bool line_wait_ = true;  // the parser waits for a line end, not a literal
  std::uint32_t next_tag_ = 1;
  std::deque<Response> unsolicited_;
};

// The library's text for a failed network step.
std::string net_error_text(const net::NetError& e);

}  // namespace ostrel::imap

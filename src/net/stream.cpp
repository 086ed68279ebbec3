/*
 * Wraps a TCP socket, later possibly a TLS stream over it, behind a unique_ptr so a Stream moves
 * cheaply and is empty after a move. connect() resolves the host and hands the addresses to
 * connect_endpoints(), which tries them in order, each under within(). start_tls() replaces the
 * variant's plain socket with an ssl::stream that owns it, using a context stored next to it.
 * Reads and writes dispatch through std::visit to whichever alternative is live and map timeouts
 * and errors to NetError kinds. close() acts on the lowest socket, so it covers both forms.
 */
#include "net/stream.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>

#include "dispatch/app_error.hpp"
#include "net/deadline.hpp"
#include "net/tls_client.hpp"

namespace ostrel::net {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Writes go out in chunks of 64 KiB so that each within(io) step covers bounded work.
constexpr std::size_t kWriteChunk = 64 * 1024;

std::string system_text(const error_code& ec) {
  return os_error_message(ec);
}

// These codes mean the peer went away, so they are reported as Closed rather than Io.
// stream_truncated is the TLS layer's report of a close without close_notify.
bool is_closed(const error_code& ec) {
  return ec == asio::error::eof || ec == ssl::error::stream_truncated ||
         ec == asio::error::connection_reset || ec == asio::error::broken_pipe;
}

NetError io_failure(const error_code& ec) {
  if (is_closed(ec)) return {NetErrorKind::Closed, "connection closed by the server"};
  return {NetErrorKind::Io, system_text(ec)};
}

using ReadOutcome = std::tuple<error_code, std::size_t>;

}  // namespace

struct Stream::Impl {
  Limits limits;
  // Declared before sock, so it is destroyed after the stream that refers to it, since members are
  // destroyed in reverse order.
  std::optional<ssl::context> ctx;  // outlives the TLS stream that uses it
  std::variant<tcp::socket, ssl::stream<tcp::socket>> sock;

  Impl(tcp::socket s, Limits l) : limits(l), sock(std::move(s)) {}

  // In both forms the TCP socket is at the bottom; is_open, shutdown and close use it.
  tcp::socket& lowest() {
    if (auto* p = std::get_if<tcp::socket>(&sock)) return *p;
    return std::get<1>(sock).next_layer();
  }
};

Stream::Stream() = default;
Stream::Stream(Stream&&) noexcept = default;
Stream& Stream::operator=(Stream&&) noexcept = default;
Stream::~Stream() {
  close();
}

asio::awaitable<NetResult<Stream>> Stream::connect(std::string host, std::uint16_t port,
                                                   Limits limits) {
  auto ex = co_await asio::this_coro::executor;
  tcp::resolver resolver(ex);
  auto resolved = co_await within(
      limits.connect,
      resolver.async_resolve(host, std::to_string(port), asio::as_tuple(asio::use_awaitable)));
  // within() returns none when the timer finished first.
  if (!resolved) co_return fail(NetError{NetErrorKind::Timeout, "name lookup timed out"});
  auto& [rec, results] = *resolved;
  if (rec) co_return fail(NetError{NetErrorKind::Resolve, system_text(rec)});
  if (results.empty()) {
    co_return fail(NetError{NetErrorKind::Resolve, "no address found for " + host});
  }

  std::vector<tcp::endpoint> endpoints;
  // Copied into a vector so that connect_endpoints can also be called with addresses known in
  // advance.
  for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  co_return co_await connect_endpoints(std::move(endpoints), limits);
}

asio::awaitable<NetResult<Stream>> Stream::connect_endpoints(std::vector<tcp::endpoint> endpoints,
                                                             Limits limits) {
  auto ex = co_await asio::this_coro::executor;
  // Reported as is when endpoints is empty; otherwise each failure replaces it, so the last one is
  // returned.
  NetError last{NetErrorKind::Connect, "no address to connect to"};
  for (const auto& endpoint : endpoints) {
    // A fresh socket for each attempt; a failed one is closed when it goes out of scope.
    tcp::socket sock(ex);
    auto attempt = co_await within(
        limits.connect, sock.async_connect(endpoint, asio::as_tuple(asio::use_awaitable)));
    if (!attempt) {
      last = {NetErrorKind::Timeout, "connection timed out"};
      continue;
    }
    auto [ec] = *attempt;
    if (ec) {
      last = {NetErrorKind::Connect, system_text(ec)};
      continue;
    }
    sock.set_option(tcp::no_delay(true), ec);  // only latency is lost if this fails
    Stream s;
    s.impl_ = std::make_unique<Impl>(std::move(sock), limits);
    co_return s;
  }
  co_return fail(std::move(last));
}

asio::awaitable<NetResult<Unit>> Stream::start_tls(std::string host) {
  if (!impl_ || is_tls()) co_return fail(NetError{NetErrorKind::Tls, "not a plain connection"});
  auto ctx = make_client_context();
  if (!ctx) co_return fail(NetError{NetErrorKind::Tls, ctx.error()});
  impl_->ctx.emplace(std::move(ctx).value());
  // The plain socket moves into the ssl::stream in the same variant. From here on is_tls() is true
  // even if a later step fails, so a second start_tls is refused.
  auto plain = std::move(std::get<tcp::socket>(impl_->sock));
  auto& tls = impl_->sock.emplace<ssl::stream<tcp::socket>>(std::move(plain), *impl_->ctx);
  // Must come before the handshake so that the name check and SNI apply to it.
  if (auto bound = bind_host(tls.native_handle(), host); !bound) {
    co_return fail(NetError{NetErrorKind::Tls, bound.error()});
  }
  auto done = co_await within(
      impl_->limits.handshake,
      tls.async_handshake(ssl::stream_base::client, asio::as_tuple(asio::use_awaitable)));
  if (!done) co_return fail(NetError{NetErrorKind::Timeout, "handshake timed out"});
  auto [ec] = *done;
  if (ec) {
    co_return fail(NetError{NetErrorKind::Tls, handshake_error_text(ec, tls.native_handle())});
  }
  co_return Unit{};
}

asio::awaitable<NetResult<std::size_t>> Stream::read_some(std::span<char> buf) {
  // Without impl_ the zero duration is never used, because the other overload fails first with
  // Closed.
  co_return co_await read_some(buf, impl_ ? impl_->limits.io : Duration{});
}

asio::awaitable<NetResult<std::size_t>> Stream::read_some(std::span<char> buf, Duration limit) {
  // is_open() is false after close(), so a closed stream fails here without touching the socket.
  if (!impl_ || !is_open()) co_return fail(NetError{NetErrorKind::Closed, "connection closed"});
  auto mb = asio::buffer(buf.data(), buf.size());
  auto read = std::visit(
      [&](auto& s) { return s.async_read_some(mb, asio::as_tuple(asio::use_awaitable)); },
      impl_->sock);
  std::optional<ReadOutcome> r = co_await within(limit, std::move(read));
  if (!r) co_return fail(NetError{NetErrorKind::Timeout, "timed out waiting for the server"});
  auto [ec, n] = *r;
  if (ec) co_return fail(io_failure(ec));
  co_return n;
}

asio::awaitable<NetResult<Unit>> Stream::write_all(std::string_view bytes) {
  if (!impl_ || !is_open()) co_return fail(NetError{NetErrorKind::Closed, "connection closed"});
  while (!bytes.empty()) {
    auto chunk = bytes.substr(0, std::min(bytes.size(), kWriteChunk));
    auto write = std::visit(
        [&](auto& s) {
          return asio::async_write(s, asio::buffer(chunk.data(), chunk.size()),
                                   asio::as_tuple(asio::use_awaitable));
        },
        impl_->sock);
    std::optional<ReadOutcome> r = co_await within(impl_->limits.io, std::move(write));
    if (!r) co_return fail(NetError{NetErrorKind::Timeout, "timed out sending to the server"});
    auto [ec, n] = *r;
    if (ec) co_return fail(io_failure(ec));
    // async_write completes the whole chunk unless it reports an error, so n is the chunk's size.
    bytes.remove_prefix(n);
  }
  co_return Unit{};
}

bool Stream::is_open() const {
  return impl_ && impl_->lowest().is_open();
}
bool Stream::is_tls() const {
  return impl_ && std::holds_alternative<ssl::stream<tcp::socket>>(impl_->sock);
}
const Limits& Stream::limits() const {
  // A static default lets an empty, moved-from stream still return a reference.
  static const Limits none{};
  return impl_ ? impl_->limits : none;
}

void Stream::close() {
  if (!impl_) return;
  error_code ignored;  // closing a connection we are abandoning; nothing to report
  // Shuts down and closes only the TCP socket, so no TLS close_notify is sent; errors are ignored.
  impl_->lowest().shutdown(tcp::socket::shutdown_both, ignored);
  impl_->lowest().close(ignored);
}

asio::awaitable<NetResult<Stream>> connect_tls(std::string host, std::uint16_t port,
                                               Limits limits) {
  auto s = co_await Stream::connect(host, port, limits);
  // A connect failure passes through unchanged. On a start_tls failure the stream is dropped, and
  // its destructor closes it.
  if (!s) co_return s;
  auto up = co_await s->start_tls(host);
  if (!up) co_return fail(std::move(up).error());
  co_return s;
}

}  // namespace ostrel::net

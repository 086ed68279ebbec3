#pragma once
// A TCP connection that may be upgraded to TLS, for the mail protocols (IMAP, SMTP).
//
// What it promises:
// - connect() resolves the host and tries every address in turn, each attempt within
//   `Limits::connect`; the last failure is reported when none accepts.
// - start_tls() runs a TLS client handshake on the connection: TLS 1.2 or newer, the chain
//   checked against the system's trusted roots (OpenSSL's default paths, so SSL_CERT_FILE and
//   SSL_CERT_DIR are honoured), the certificate name checked against the host (DNS name or IP
//   address), the host name sent as SNI. Nothing can switch verification off.
// - Every read and every write has a time limit; a step that runs out fails with
//   NetErrorKind::Timeout. After any failure the stream is unusable: drop it.
// - The stream keeps no buffer of its own: bytes read are the caller's, so a protocol that
//   upgrades in the middle (STARTTLS) decides itself what to do with bytes it already read.
//
// One coroutine at a time may use a stream. Destroying it closes the connection at once,
// without a TLS close_notify.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "dispatch/result.hpp"

namespace ostrel::net {

using Duration = std::chrono::steady_clock::duration;

struct Limits {
  Duration connect = std::chrono::seconds(30);  // each address, name lookup included
  Duration handshake = std::chrono::seconds(30);
  Duration io = std::chrono::seconds(120);  // each read, each write of a chunk
};

enum class NetErrorKind {
  Resolve,  // the name lookup failed or gave no address
  Connect,  // no address accepted the connection
  Tls,      // the handshake failed (untrusted or wrong certificate, protocol error)
  Timeout,  // a step ran out of time
  Closed,   // the peer closed the connection
  Io,       // another read or write error
};

struct NetError {
  NetErrorKind kind;
  std::string message;  // the system's, the TLS layer's or our own text
};

template <class T>
using NetResult = Result<T, NetError>;

class Stream {
 public:
  Stream();
  Stream(Stream&&) noexcept;
  Stream& operator=(Stream&&) noexcept;
  ~Stream();

  // Plain TCP connection to host:port.
  static boost::asio::awaitable<NetResult<Stream>> connect(std::string host, std::uint16_t port,
                                                           Limits limits = {});

  // The same for addresses already known, tried in the order given.
  static boost::asio::awaitable<NetResult<Stream>> connect_endpoints(
      std::vector<boost::asio::ip::tcp::endpoint> endpoints, Limits limits = {});

  // Upgrades this connection to TLS for `host` (certificate name and SNI).
  boost::asio::awaitable<NetResult<Unit>> start_tls(std::string host);

  // Reads at least one byte into `buf`; a closed connection is NetErrorKind::Closed.
  boost::asio::awaitable<NetResult<std::size_t>> read_some(std::span<char> buf);
  // The same with a time limit of the caller's instead of Limits::io.
  boost::asio::awaitable<NetResult<std::size_t>> read_some(std::span<char> buf, Duration limit);

  // Writes all of `bytes`, each chunk within Limits::io.
  boost::asio::awaitable<NetResult<Unit>> write_all(std::string_view bytes);

  bool is_open() const;
  bool is_tls() const;
  const Limits& limits() const;
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// connect() followed by start_tls(): TLS from the first byte.
boost::asio::awaitable<NetResult<Stream>> connect_tls(std::string host, std::uint16_t port,
                                                      Limits limits = {});

}  // namespace ostrel::net

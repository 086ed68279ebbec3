/*
 * Runs a loopback TCP server whose acceptor thread takes one connection per script, in list order,
 * and gives each to a new worker thread that runs the script and then closes the connection.
 * FakeConn keeps a buffer of bytes read but not yet handed out, read from the plain socket or,
 * after start_tls, from the TLS stream, and logs everything it reads for transcript(). join() or
 * the destructor raises a stop flag, connects once to wake a blocked accept, and joins the
 * acceptor and then every worker.
 */
#include "support/fake_server.hpp"

#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>

namespace ostrel::test {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;

struct FakeConn::Impl {
  asio::io_context io;
  tcp::socket sock{io};
  std::optional<ssl::context> ctx;
  std::optional<ssl::stream<tcp::socket&>> tls;
  std::string buffer;  // read but not yet handed out
  mutable std::mutex mu;
  std::string log;
  bool eof = false;

  // Any read error, end of stream included, sets eof and returns 0; the log is appended under mu
  // because received() may run on the test thread while the worker reads.
  std::size_t read_more() {
    char tmp[8192];
    boost::system::error_code ec;
    std::size_t n =
        tls ? tls->read_some(asio::buffer(tmp), ec) : sock.read_some(asio::buffer(tmp), ec);
    if (ec) {
      eof = true;
      return 0;
    }
    buffer.append(tmp, n);
    std::lock_guard g(mu);
    log.append(tmp, n);
    return n;
  }
};

FakeConn::FakeConn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FakeConn::~FakeConn() = default;

void FakeConn::send(std::string_view bytes) {
  boost::system::error_code ec;  // a client that went away is the test's to notice
  if (impl_->tls) {
    asio::write(*impl_->tls, asio::buffer(bytes.data(), bytes.size()), ec);
  } else {
    asio::write(impl_->sock, asio::buffer(bytes.data(), bytes.size()), ec);
  }
}

std::string FakeConn::read_line() {
  for (;;) {
    auto pos = impl_->buffer.find("\r\n");
    if (pos != std::string::npos) {
      std::string line = impl_->buffer.substr(0, pos + 2);
      impl_->buffer.erase(0, pos + 2);
      return line;
    }
    // Returns "" once the peer is gone and no full line is buffered; an unterminated tail stays in
    // the buffer.
    if (impl_->eof || impl_->read_more() == 0) return {};
  }
}

std::string FakeConn::read_exact(std::size_t n) {
  // Stops early if the peer closes, so the result can be shorter than n.
  while (impl_->buffer.size() < n) {
    if (impl_->eof || impl_->read_more() == 0) break;
  }
  std::string out = impl_->buffer.substr(0, n);
  impl_->buffer.erase(0, out.size());
  return out;
}

bool FakeConn::start_tls(const KeyPair& cert) {
  // Bytes already buffered from the plain phase are dropped before the handshake.
  impl_->buffer.clear();
  impl_->ctx.emplace(ssl::context::tls_server);
  boost::system::error_code ec;
  impl_->ctx->use_certificate_chain(asio::buffer(cert.cert_pem), ec);
  impl_->ctx->use_private_key(asio::buffer(cert.key_pem), ssl::context::pem, ec);
  impl_->tls.emplace(impl_->sock, *impl_->ctx);
  impl_->tls->handshake(ssl::stream_base::server, ec);
  if (ec) {
    // After a failed handshake the stream is dropped, so later sends go to the plain socket.
    impl_->tls.reset();
    return false;
  }
  return true;
}

void FakeConn::wait_closed() {
  while (!impl_->eof && impl_->read_more() > 0) {
  }
}

void FakeConn::close() {
  boost::system::error_code ec;  // closing; nothing to report
  impl_->sock.shutdown(tcp::socket::shutdown_both, ec);
  impl_->sock.close(ec);
}

std::string FakeConn::received() const {
  std::lock_guard g(impl_->mu);
  return impl_->log;
}

struct FakeServer::State {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::vector<std::shared_ptr<FakeConn>> conns;
};

FakeServer::FakeServer(std::vector<Script> scripts)
    : state_(std::make_shared<State>()), scripts_(std::move(scripts)) {
  // Port 0 lets the system choose a free port, read back into port_ once listening.
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
  state_->acceptor.open(ep.protocol());
  state_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  state_->acceptor.bind(ep);
  state_->acceptor.listen();
  port_ = state_->acceptor.local_endpoint().port();
  acceptor_ = std::thread([this] {
    for (std::size_t i = 0; i < scripts_.size(); ++i) {
      auto impl = std::make_unique<FakeConn::Impl>();
      boost::system::error_code ec;
      state_->acceptor.accept(impl->sock, ec);
      // stop is checked after accept, so the wake-up connection made by join is never given to a
      // script.
      if (ec || state_->stop) return;
      auto conn = std::make_shared<FakeConn>(std::move(impl));
      {
        std::lock_guard g(state_->mu);
        state_->conns.push_back(conn);
      }
      ++accepted_;
      std::lock_guard g(mu_);
      // workers_ is guarded by mu_ because join iterates it from another thread.
      workers_.emplace_back([conn, script = scripts_[i]] {
        script(*conn);
        conn->close();
      });
    }
  });
}

void FakeServer::join() {
  if (acceptor_.joinable()) {
    state_->stop = true;
    // Wake an accept still waiting for a client that will not come.
    asio::io_context io;
    tcp::socket poke(io);
    boost::system::error_code ec;
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ec);
    acceptor_.join();
  }
  std::lock_guard g(mu_);
  for (auto& w : workers_) {
    if (w.joinable()) w.join();
  }
}

FakeServer::~FakeServer() {
  join();
}

std::string FakeServer::transcript(std::size_t i) const {
  std::lock_guard g(state_->mu);
  // An index past the accepted connections gives an empty string.
  return i < state_->conns.size() ? state_->conns[i]->received() : std::string();
}

}  // namespace ostrel::test

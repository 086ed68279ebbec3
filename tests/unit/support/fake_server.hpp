#pragma once
// A scripted server on 127.0.0.1 for exact-byte tests of the mail clients. Each accepted
// connection runs the next script of the list in its own thread; the bytes a connection
// received are kept for the test to check.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_certs.hpp"

namespace ostrel::test {

class FakeConn {
 public:
  struct Impl;
  explicit FakeConn(std::unique_ptr<Impl> impl);
  ~FakeConn();

  void send(std::string_view bytes);
  // The next line with its CRLF; "" once the client closed.
  std::string read_line();
  std::string read_exact(std::size_t n);
  // Server side of a TLS handshake; false when it failed.
  bool start_tls(const KeyPair& cert);
  // Waits until the client closes the connection.
  void wait_closed();
  void close();
  std::string received() const;

 private:
  std::unique_ptr<Impl> impl_;
};

class FakeServer {
 public:
  using Script = std::function<void(FakeConn&)>;
  explicit FakeServer(std::vector<Script> scripts);
  ~FakeServer();

  std::uint16_t port() const { return port_; }
  int accepted() const { return accepted_.load(); }
  // Bytes received on connection i, complete once its script has ended.
  std::string transcript(std::size_t i) const;
  // Waits for every started script to end.
  void join();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::vector<Script> scripts_;
  std::uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mu_;
};

}  // namespace ostrel::test

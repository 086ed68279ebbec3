/*
 * Runs net::Stream against a local FakeServer. Covers TLS with certificates from a test CA,
 * hostname and IP checks, endpoints tried in turn, and refused and silent servers. Each client is
 * a coroutine run by run_async, while FakeServer runs its lambda for the accepted connection.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

#include "net/stream.hpp"
#include "support/fake_server.hpp"
#include "support/run_async.hpp"
#include "support/test_limits.hpp"

namespace ostrel {
namespace {

namespace asio = boost::asio;
using net::NetErrorKind;
using test::FakeConn;
using test::FakeServer;

net::Limits quick_limits() {
  // 300 ms keeps the timeout cases short.
  return test::short_limits(std::chrono::milliseconds(300));
}

// Connects with TLS, reads one line's worth and answers what happened.
asio::awaitable<std::string> tls_hello(std::string host, std::uint16_t port) {
  // A failure returns the numeric NetErrorKind before the message, so tests check the kind by
  // prefix.
  auto s = co_await net::connect_tls(host, port, quick_limits());
  if (!s)
    co_return "error " + std::to_string(static_cast<int>(s.error().kind)) + ": " +
        s.error().message;
  char buf[64];
  auto n = co_await s->read_some(buf);
  if (!n) co_return "read error: " + n.error().message;
  // Sending bye lets the server's read_line return.
  co_await s->write_all("bye\r\n");
  co_return std::string(buf, *n);
}

class NetStreamTest : public ::testing::Test {
 protected:
  // Runs before each test so certificates from server_cert verify.
  void SetUp() override { test::trust_test_ca(); }
};

TEST_F(NetStreamTest, TlsWithTrustedCertificateCarriesBytes) {
  auto cert = test::server_cert("localhost", "127.0.0.1");
  FakeServer server({[&](FakeConn& c) {
    ASSERT_TRUE(c.start_tls(cert));
    c.send("hello\r\n");
    EXPECT_EQ(c.read_line(), "bye\r\n");
  }});
  EXPECT_EQ(test::run_async(tls_hello("localhost", server.port())), "hello\r\n");
}

TEST_F(NetStreamTest, CertificateForAnotherNameOrUntrustedFails) {
  struct Case {
    const char* name;
    test::KeyPair cert;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"other name", test::server_cert("mail.example.org", "192.0.2.1"), "hostname mismatch"},
      {"self-signed", test::self_signed_cert(), "self-signed certificate"},
  };
  for (auto& tc : cases) {
    FakeServer server({[&](FakeConn& c) { c.start_tls(tc.cert); }});
    std::string got = test::run_async(tls_hello("localhost", server.port()));
    // rfind at position 0 is a prefix test: the kind must be Tls and the message must name the
    // cause.
    EXPECT_EQ(got.rfind("error " + std::to_string(static_cast<int>(NetErrorKind::Tls)), 0), 0u)
        << tc.name << ": " << got;
    EXPECT_NE(got.find(tc.reason), std::string::npos) << tc.name << ": " << got;
  }
}

TEST_F(NetStreamTest, IpAddressHostIsCheckedAgainstIpEntry) {
  auto cert = test::server_cert("mail.example.org", "127.0.0.1");
  FakeServer server({[&](FakeConn& c) {
    ASSERT_TRUE(c.start_tls(cert));
    c.send("hi\r\n");
    c.read_line();
  }});
  // With an IP as host, the certificate's IP entry is what matches; its DNS name differs from the
  // host.
  EXPECT_EQ(test::run_async(tls_hello("127.0.0.1", server.port())), "hi\r\n");
}

// Binds an ephemeral loopback port and frees it when the acceptor is destroyed on return, leaving
// nothing listening there.
std::uint16_t closed_port() {
  asio::io_context io;
  asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

TEST_F(NetStreamTest, EveryAddressIsTriedUntilOneAccepts) {
  FakeServer server({[](FakeConn& c) { c.send("up\r\n"); }});
  auto loopback = asio::ip::make_address("127.0.0.1");
  std::vector<asio::ip::tcp::endpoint> eps = {
      {loopback, closed_port()}, {loopback, closed_port()}, {loopback, server.port()}};
  auto got = test::run_async([](auto eps) -> asio::awaitable<std::string> {
    auto s = co_await net::Stream::connect_endpoints(eps, quick_limits());
    if (!s) co_return s.error().message;
    char buf[8];
    auto n = co_await s->read_some(buf);
    co_return n ? std::string(buf, *n) : n.error().message;
  }(eps));
  EXPECT_EQ(got, "up\r\n");
}

TEST_F(NetStreamTest, RefusedConnectionAndSilentServer) {
  std::uint16_t closed = closed_port();
  std::string refused = test::run_async(tls_hello("127.0.0.1", closed));
  EXPECT_EQ(refused.rfind("error " + std::to_string(static_cast<int>(NetErrorKind::Connect)), 0),
            0u)
      << refused;
  EXPECT_NE(refused.find("Connection refused"), std::string::npos) << refused;

  // Accepts, then says nothing: the handshake has its own limit, a read its own.
  FakeServer silent({[](FakeConn& c) { c.wait_closed(); }});
  auto got = test::run_async([](std::uint16_t port) -> asio::awaitable<std::string> {
    auto s = co_await net::Stream::connect("127.0.0.1", port, quick_limits());
    if (!s) co_return "connect failed";
    char buf[16];
    auto n = co_await s->read_some(buf);
    co_return n ? "read" : n.error().message;
  }(silent.port()));
  // The server accepts and never sends, so a plain connect succeeds and read_some fails once its
  // limit passes.
  EXPECT_EQ(got, "timed out waiting for the server");
}

}  // namespace
}  // namespace ostrel

/*
 * Checks that a one-click unsubscribe fails with an Http-kind error when the server never answers
 * and when the URL scheme is neither http nor https. Also checks that status codes render with
 * their reason phrase.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/one_click.hpp"
#include "http/reason_phrase.hpp"

namespace ostrel::http {
namespace {

// A loopback listener that accepts connections and never answers.
struct SilentServer {
  int fd = -1;
  int port = 0;
  SilentServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one, which getsockname reads back
    // below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentServer() { ::close(fd); }
};

TEST(OneClick, StalledServerHitsTheTimeLimit) {
  SilentServer server;
  auto r = unsubscribe_one_click("http://127.0.0.1:" + std::to_string(server.port) + "/u", {1, 1});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, ErrorKind::Http);
  // The detail must say the request timed out, not merely that it failed.
  EXPECT_NE(r.error().detail.find("timed out"), std::string::npos) << r.error().detail;
}

TEST(OneClick, OnlyHttpAndHttpsAreRequested) {
  // Each of these schemes is refused with an Http-kind error.
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    auto r = unsubscribe_one_click(url, {1, 1});
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error().kind, ErrorKind::Http) << url;
  }
}

TEST(ReasonPhrase, KnownAndUnknown) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(405), "405 Method Not Allowed");
  // A code with no known phrase keeps its number and gets a placeholder.
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
}

}  // namespace
}  // namespace ostrel::http

/*
 * Table test for check_download_url against a fixed host: accepted URLs must give a value, and
 * refused ones must fail with exactly the listed config message.
 */
#include <gtest/gtest.h>

#include "updater/url_rule.hpp"

namespace ostrel::updater {
namespace {

constexpr std::string_view kHost = "downloads.example.com";

struct UrlCase {
  std::string url;
  std::string error;  // empty when accepted
};

TEST(UpdaterUrlRule, Table) {
  const UrlCase cases[] = {
      {"https://downloads.example.com/v1.2.0/ostrel", ""},
      {"https://downloads.example.com", ""},
      {"https://downloads.example.com:443/ostrel", ""},
      {"https://downloads.example.com:8443/ostrel", ""},
      {"https://downloads.example.com:junk/ostrel", ""},
      {"https://downloads.example.com/a@b/ostrel", ""},
      {"https://downloads.example.com/x?y=https://evil.test#@z", ""},
      {"HTTPS://downloads.example.com/ostrel",
       "refusing non-https URL: HTTPS://downloads.example.com/ostrel"},
      {"http://downloads.example.com/ostrel",
       "refusing non-https URL: http://downloads.example.com/ostrel"},
      {" https://downloads.example.com/ostrel",
       "refusing non-https URL:  https://downloads.example.com/ostrel"},
      {"https://Downloads.example.com/ostrel", "refusing download from Downloads.example.com"},
      {"https://downloads.example.com.evil.test/ostrel",
       "refusing download from downloads.example.com.evil.test"},
      {"https://user@downloads.example.com/ostrel",
       "refusing URL with userinfo: https://user@downloads.example.com/ostrel"},
      {"https://downloads.example.com@evil.test/ostrel",
       "refusing URL with userinfo: https://downloads.example.com@evil.test/ostrel"},
      {"https://downloads.example.com?x=/ostrel",
       "refusing download from downloads.example.com?x="},
      {"https://downloads.example.com#frag", "refusing download from downloads.example.com#frag"},
      {"https:///ostrel", "refusing download from "},
  };
  for (const auto& c : cases) {
    auto r = check_download_url(c.url, kHost);
    if (c.error.empty()) {
      // The streamed text is built only when the expectation fails, so r.error() is read only on a
      // failed result.
      EXPECT_TRUE(r) << c.url << ": " << r.error().text();
    } else {
      ASSERT_FALSE(r) << c.url;
      EXPECT_EQ(r.error(), AppError::config(c.error)) << c.url;
    }
  }
}

}  // namespace
}  // namespace ostrel::updater

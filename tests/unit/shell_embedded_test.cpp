#include <gtest/gtest.h>

#include <algorithm>

#include "json/utf8.hpp"
#include "shell/embedded_files.hpp"
#include "shell/security_policy.hpp"

namespace ostrel::shell {
namespace {

TEST(EmbeddedFiles, LookupOrderFallsBackToTheStartPage) {
  static const unsigned char none[] = {0};
  const EmbeddedFile files[] = {
      {"/index.html", none, 1, 1},
      {"/about.html", none, 1, 1},
      {"/docs/index.html", none, 1, 1},
      {"/assets/app.js", none, 1, 1},
  };
  auto at = [&](std::string_view p) { return lookup_file(files, p)->path; };
  EXPECT_EQ(at("/assets/app.js"), "/assets/app.js");
  EXPECT_EQ(at("/about"), "/about.html");
  EXPECT_EQ(at("/docs"), "/docs/index.html");
  EXPECT_EQ(at("/docs/"), "/docs/index.html");
  EXPECT_EQ(at("/"), "/index.html");
  EXPECT_EQ(at("/no/such/thing"), "/index.html");
}

TEST(EmbeddedFiles, TheBuildEmbedsTheStartPageAndHashesEveryScript) {
  auto files = embedded_files();
  auto* index = lookup_file(files, "/index.html");
  ASSERT_NE(index, nullptr);
  auto html = decompress(*index);
  ASSERT_TRUE(html);
  EXPECT_NE(html->find("<div id=\"root\">"), std::string::npos);
  auto scripts = std::count_if(files.begin(), files.end(),
                               [](const EmbeddedFile& f) { return f.path.ends_with(".js"); });
  EXPECT_EQ(static_cast<std::size_t>(scripts), embedded_script_hashes().size());
  for (auto h : embedded_script_hashes()) {
    EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("'") && h.size() == 53) << h;
  }
  EXPECT_EQ(content_type_for("/a.css"), "text/css");
  EXPECT_EQ(content_type_for("/a.js"), "text/javascript");
  EXPECT_EQ(content_type_for("/a.woff2"), "font/woff2");
}

TEST(SecurityPolicy, DirectivesInOrderWithScriptHashes) {
  std::string_view hashes[] = {"'sha256-AAA'", "'sha256-BBB'"};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; script-src 'self' 'sha256-AAA' 'sha256-BBB'; style-src 'self' "
            "'unsafe-inline'; connect-src 'self' https://api.resend.com "
            "https://ostrel.brindlecot.com; img-src 'self' data: https:; font-src 'self' data:; "
            "frame-src 'self'");
}

TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
  EXPECT_EQ(sanitize_utf8("plain"), "plain");
  EXPECT_EQ(sanitize_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(sanitize_utf8("caf\xE9!"), "caf\xEF\xBF\xBD!");
  EXPECT_EQ(sanitize_utf8("\xE2\x82"), "\xEF\xBF\xBD");                              // truncated
  EXPECT_EQ(sanitize_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
}

}  // namespace
}  // namespace ostrel::shell

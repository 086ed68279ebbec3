#include <gtest/gtest.h>

#include "json/utf8.hpp"
#include "parser/text_conversions.hpp"

namespace ostrel::parser {
namespace {

TEST(PlainTextToHtml, Golden) {
  EXPECT_EQ(plain_text_to_html(""), "<html><body></body></html>");
  EXPECT_EQ(plain_text_to_html("a<b & c>d\r\ne"), "<html><body>a&lt;b & c>d<br/>e</body></html>");
  EXPECT_EQ(plain_text_to_html("x  \ty\n"), "<html><body>x  \ty<br/></body></html>");
  EXPECT_EQ(plain_text_to_html("\xC3\xA9t\xC3\xA9"), "<html><body>\xC3\xA9t\xC3\xA9</body></html>");
}

struct Case {
  const char* html;
  const char* text;
};

class HtmlToPlainText : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlToPlainText, Golden) {
  EXPECT_EQ(html_to_plain_text(GetParam().html), GetParam().text) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToPlainText,
    ::testing::Values(
        Case{"", ""}, Case{" \t\r\n ", ""}, Case{"<div><span></span></div>", ""},
        Case{"  Hi   there \n", "Hi there"}, Case{"a \t\r\n b", "a b"},
        Case{"<p>Hi</p><p>there</p>", "Hi\nthere\n"},
        Case{"<p>Hi<b> there and more</b></p>", "Hi there and more\n"}, Case{"<p> Hi</p>", "Hi\n"},
        Case{"<td>a</td><td>b</td>", "ab"}, Case{"<div>A</div>\n<div>B</div>", "A B"},
        Case{"a<br>b<BR/>c<br />d<Br/ >e", "a\nb\nc\nd\ne"}, Case{"a<br class=x>b", "ab"},
        Case{"a<p>b</P>", "ab\n"},
        Case{"<head><title>T</title><style>p{x:y}</style></head><body>Body</body>", "Body"},
        Case{"<style>p{}</style>x", "p{}x"}, Case{"<script>var a;</script>", "var a;"},
        Case{"one <!-- hidden --> two", "one two"}, Case{"a<!-- x --->b-->c", "ac"},
        Case{"a<!---->b", "a"}, Case{"a<!-->b", "ab"}, Case{"AT&amp;T", "AT&T"},
        Case{"&#65;&#x42;", "AB"}, Case{"&#X43;", "C"}, Case{"&#0;", "&#0;"}, Case{"&#;", "&#;"},
        Case{"&#x;", "&#x;"}, Case{"&#12a;", "&#12a;"}, Case{"&#4294967296;", "&#4294967296;"},
        Case{"&#xD800;", "\xEF\xBF\xBD"}, Case{"&#x110000;", "\xEF\xBF\xBD"},
        Case{"&nosuchname;", "&nosuchname;"}, Case{"&amp", "&amp"}, Case{"&a;", "&a;"},
        Case{"a;b", "a;b"}, Case{"&NotNestedGreaterGreater;", "\xE2\xAA\xA2\xCC\xB8"},
        Case{"x &lt;y&gt;", "x <y>"}, Case{"caf\xC3\xA9 ok", "caf\xC3\xA9 ok"},
        Case{"before <a href='x'", "before"}, Case{"<!DOCTYPE html><p>x</p>", "x\n"},
        Case{"</head>a", "a"}));

TEST(HtmlToPlainTextRobust, ResultIsValidUtf8ForValidInput) {
  std::string html = "<p>&#x1F600; \xF0\x9F\x98\x80 &#55296;</p>";
  EXPECT_TRUE(is_valid_utf8(html_to_plain_text(html)));
}

}  // namespace
}  // namespace ostrel::parser

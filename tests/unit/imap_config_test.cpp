/*
 * Checks imap_config_arg, which reads a command's config argument into an ImapConfig. read
 * flattens a successful result to host:port:username:password:security, and otherwise returns the
 * ArgumentError text, so each case compares one string. base holds the four required fields, and
 * with replaces or adds one of them.
 */
#include <gtest/gtest.h>

#include "dispatch/args.hpp"
#include "imap/config.hpp"

namespace ostrel::imap {
namespace {

using nlohmann::json;

// The config as read, or the argument error's text.
std::string read(const json& config) {
  json args = {{"config", config}};
  try {
    ImapConfig c = imap_config_arg(Args("imap_test_connection", args));
    return c.host + ":" + std::to_string(c.port) + ":" + c.username + ":" + c.password + ":" +
           std::string(net::security_variant_name(c.security));
  } catch (const ArgumentError& e) {
    return e.what();
  }
}

json base() {
  return {{"host", "h"}, {"port", 993}, {"username", "u"}, {"password", "p"}};
}

json with(const char* key, json value) {
  json c = base();
  c[key] = std::move(value);
  return c;
}

TEST(ImapConfigArg, ReadsTheRecordAndRefusesFaults) {
  const std::string err = "invalid args `config` for command `imap_test_connection`: ";
  json no_host = base();
  no_host.erase("host");
  struct Case {
    json config;
    std::string want;
  };
  // Without security the reader picks Ssl, and variant names are lowercase only. Unknown keys such
  // as accountId are ignored. Port 0 passes, while 70000 and -1 fall outside u16. An explicit null
  // security is a type error, even though leaving the key out is allowed.
  std::vector<Case> cases = {
      {base(), "h:993:u:p:Ssl"},
      {with("security", "ssl"), "h:993:u:p:Ssl"},
      {with("security", "starttls"), "h:993:u:p:StartTls"},
      {with("security", "none"), "h:993:u:p:None"},
      {with("accountId", 12), "h:993:u:p:Ssl"},
      {with("port", 0), "h:0:u:p:Ssl"},
      {with("security", "SSL"),
       err + "unknown variant `SSL`, expected one of `ssl`, `starttls`, `none`"},
      {with("security", nullptr), err + "invalid type: null, expected enum Security"},
      {with("port", 70000), err + "invalid value: integer `70000`, expected u16"},
      {with("port", -1), err + "invalid value: integer `-1`, expected u16"},
      {no_host, err + "missing field `host`"},
      {json::array(), err + "invalid type: sequence, expected struct ImapConfig"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.config), c.want) << c.config.dump();
  // A null in place of the whole record is a type error naming the struct.
  EXPECT_EQ(read(json()), "invalid args `config` for command `imap_test_connection`: " +
                              std::string("invalid type: null, expected struct ImapConfig"));
}

}  // namespace
}  // namespace ostrel::imap

/*
 * Turns the JSON "config" argument into an ImapConfig. host, port, username and password are read
 * in that order as required fields, and the first failure is returned, so a record with several
 * faults reports only the first.
 */
#include "imap/config.hpp"

namespace ostrel::imap {

jsonr::Read<ImapConfig> read_imap_config(const nlohmann::json& v) {
  if (auto s = jsonr::expect_struct(v, "ImapConfig"); !s) return fail(std::move(s).error());
  jsonr::Fields f(v);
  ImapConfig c;
  auto host = f.required<std::string>("host", jsonr::text);
  if (!host) return fail(std::move(host).error());
  c.host = std::move(*host);
  // Read through jsonr::u16, so a port outside 0 to 65535 fails here.
  auto port = f.required<std::uint16_t>("port", jsonr::u16);
  if (!port) return fail(std::move(port).error());
  c.port = *port;
  auto user = f.required<std::string>("username", jsonr::text);
  if (!user) return fail(std::move(user).error());
  c.username = std::move(*user);
  auto pass = f.required<std::string>("password", jsonr::text);
  if (!pass) return fail(std::move(pass).error());
  c.password = std::move(*pass);
  // Only an absent key selects the default; null is refused like any other wrong value.
  if (const auto* sec = f.find("security")) {
    auto s = net::deserialize_security(*sec);
    if (!s) return fail(std::move(s).error());
    c.security = *s;
  }
  return c;
}

ImapConfig imap_config_arg(const Args& args) {
  // args.get runs read_imap_config on the "config" entry.
  return args.get("config", read_imap_config);
}

}  // namespace ostrel::imap

/*
 * Reads a JSON record into connection settings. read_server_config fills a ServerConfig field by
 * field through the record reader, and read_imap_config wraps the result as an ImapConfig whose
 * default security is SSL.
 */
#include "imap/imap_config.hpp"

#include "json/record.hpp"

namespace ostrel {

jsonr::Read<ServerConfig> read_server_config(const jsonr::json& v, std::string_view record_name,
                                             Security default_security) {
  ServerConfig c;
  // The default is set before reading, so when the optional security field is absent this value
  // stays in place.
  c.security = default_security;
  auto r = jsonr::read_record(
      v, record_name,
      {
          {"host", true, true, jsonr::into(c.host, jsonr::text)},
          {"port", true, true, jsonr::into(c.port, jsonr::u16)},
          {"username", true, true, jsonr::into(c.username, jsonr::text)},
          {"password", true, true, jsonr::into(c.password, jsonr::text)},
          {"security", false, false, jsonr::into(c.security, net::deserialize_security)},
      });
  if (!r) return fail(std::move(r).error());
  return c;
}

jsonr::Read<ImapConfig> read_imap_config(const jsonr::json& v) {
  auto c = read_server_config(v, "ImapConfig", Security::Ssl);
  if (!c) return fail(std::move(c).error());
  return ImapConfig{std::move(c).value()};
}

}  // namespace ostrel

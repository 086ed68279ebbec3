/*
 * Fills an SmtpConfig from a JSON object field by field through read_record. The port goes through
 * the u16 reader and security through net::deserialize_security. A failed read returns the error
 * instead of a partial config.
 */
#include "smtp/smtp_config.hpp"

#include "json/record.hpp"

namespace ostrel::smtp {

jsonr::Read<SmtpConfig> read_smtp_config(const jsonr::json& v) {
  using namespace jsonr;
  SmtpConfig c;
  auto r = read_record(v, "SmtpConfig",
                       {
                           {"host", true, true, into(c.host, text)},
                           {"port", true, true, into(c.port, u16)},
                           {"username", true, true, into(c.username, text)},
                           {"password", true, true, into(c.password, text)},
                           {"security", false, false, into(c.security, net::deserialize_security)},
                       });
  if (!r) return fail(std::move(r).error());
  return c;
}

}  // namespace ostrel::smtp

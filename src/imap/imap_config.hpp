#pragma once
// The connection settings of one IMAP account as commands carry them, and the security choice
// that the SMTP settings share.

#include <cstdint>
#include <string>

#include "json/json_read.hpp"

namespace ostrel {

enum class Security { Ssl, StartTls, None };

// "ssl", "starttls" or "none", exactly; anything else is an unknown variant.
jsonr::Read<Security> deserialize_security(const jsonr::json& v);
// The variant name: Ssl, StartTls or None.
std::string_view security_name(Security s);

// host, port, username, password and security: the fields both server records hold.
struct ServerConfig {
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string password;
  Security security = Security::Ssl;
};

// Reads the shared fields; an absent `security` takes `default_security`.
jsonr::Read<ServerConfig> read_server_config(const jsonr::json& v, std::string_view record_name,
                                             Security default_security);

struct ImapConfig : ServerConfig {};

jsonr::Read<ImapConfig> read_imap_config(const jsonr::json& v);

}  // namespace ostrel

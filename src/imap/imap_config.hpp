#pragma once
// The connection settings of one IMAP account as commands carry them, and the field reader that
// the SMTP settings share.

#include <cstdint>
#include <string>

#include "json/json_read.hpp"
#include "net/security.hpp"

namespace ostrel {

using net::Security;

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

#pragma once
// The outgoing-server settings both SMTP commands carry as their argument "config".

#include <cstdint>
#include <string>

#include "json/json_read.hpp"
#include "net/security.hpp"

namespace ostrel::smtp {

struct SmtpConfig {
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string password;  // never logged
  net::Security security = net::Security::StartTls;
};

// Other keys are ignored; an absent "security" means StartTls.
jsonr::Read<SmtpConfig> read_smtp_config(const jsonr::json& v);

}  // namespace ostrel::smtp

#pragma once
// The connection settings every IMAP command carries as its argument "config".

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch/args.hpp"
#include "json/json_read.hpp"
#include "net/security.hpp"

namespace ostrel::imap {

struct ImapConfig {
  std::string host;
  std::uint16_t port = 0;
  std::string username;
  std::string password;  // never logged
  net::Security security = net::Security::Ssl;
};

// Reads the record; other keys are ignored, an absent "security" means Ssl.
jsonr::Read<ImapConfig> read_imap_config(const nlohmann::json& v);

// The argument "config" of a command; a fault ends the call with the argument error.
ImapConfig imap_config_arg(const Args& args);

}  // namespace ostrel::imap

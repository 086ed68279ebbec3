#pragma once
// The connection-security choice of a mail account, shared by the IMAP and SMTP settings.
// Carried in JSON as "ssl", "starttls" or "none", matched exactly.

#include <string_view>

#include <nlohmann/json.hpp>

#include "json/json_read.hpp"

namespace ostrel::net {

enum class Security { Ssl, StartTls, None };

// The JSON text ("ssl", "starttls", "none").
std::string_view security_text(Security s);
// The variant name ("Ssl", "StartTls", "None"), as cache keys and logs write it.
std::string_view security_variant_name(Security s);

// Reads the JSON text; any other value is the reader's "unknown variant" or "invalid type".
jsonr::Read<Security> deserialize_security(const nlohmann::json& v);

}  // namespace ostrel::net

/*
 * Maps the Security enum to its JSON text and its variant name, and reads it back from JSON by
 * exact string comparison.
 */
#include "net/security.hpp"

namespace ostrel::net {

std::string_view security_text(Security s) {
  switch (s) {
    case Security::Ssl:
      return "ssl";
    case Security::StartTls:
      return "starttls";
    case Security::None:
      return "none";
  }
  // Reached only for a value outside the three enumerators; it falls back to "ssl".
  return "ssl";
}

std::string_view security_variant_name(Security s) {
  switch (s) {
    case Security::Ssl:
      return "Ssl";
    case Security::StartTls:
      return "StartTls";
    case Security::None:
      return "None";
  }
  return "Ssl";
}

jsonr::Read<Security> deserialize_security(const nlohmann::json& v) {
  if (!v.is_string()) return fail(jsonr::invalid_type(v, "enum Security"));
  const auto& s = v.get_ref<const std::string&>();
  // Compares against security_text, so the accepted strings are exactly the written ones; "SSL" in
  // upper case is rejected.
  for (Security c : {Security::Ssl, Security::StartTls, Security::None}) {
    if (s == security_text(c)) return c;
  }
  return fail(jsonr::unknown_variant(s, {"ssl", "starttls", "none"}));
}

}  // namespace ostrel::net

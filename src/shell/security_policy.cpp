/*
 * Builds the page's content-security policy, listing the given script sources after 'self' in
 * script-src and allowing connections only to this origin and the two named outside origins.
 */
#include "shell/security_policy.hpp"

namespace ostrel::shell {

std::string content_security_policy(std::span<const std::string_view> script_sources) {
  std::string script_src = "'self'";
  for (auto s : script_sources) {
    script_src += ' ';
    script_src += s;
  }
  return "default-src 'self'; script-src " + script_src +
         "; style-src 'self' 'unsafe-inline'; connect-src 'self' " +
         std::string(kSendingServiceOrigin) + " " + std::string(kMakerSiteOrigin) +
         "; img-src 'self' data: https:; font-src 'self' data:; frame-src 'self'";
}

}  // namespace ostrel::shell

#pragma once
// The content-security policy every HTML response carries.

#include <span>
#include <string>
#include <string_view>

namespace ostrel::shell {

// The two outside origins the page may connect to.
inline constexpr std::string_view kSendingServiceOrigin = "https://api.resend.com";
inline constexpr std::string_view kMakerSiteOrigin = "https://ostrel.brindlecot.com";

// The policy text, the script sources appended to script-src after 'self'.
std::string content_security_policy(std::span<const std::string_view> script_sources);

}  // namespace ostrel::shell

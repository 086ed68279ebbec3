/*
 * Checks an update URL by plain string slicing, answering the first rule it breaks.
 */
#include "updater/url_rule.hpp"

#include <string>

namespace ostrel::updater {

Status check_download_url(std::string_view url, std::string_view update_host) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) {
    return AppError::config("refusing non-https URL: " + std::string(url));
  }
  std::string_view rest = url.substr(scheme.size());
  std::string_view authority = rest.substr(0, rest.find('/'));
  if (authority.find('@') != std::string_view::npos) {
    return AppError::config("refusing URL with userinfo: " + std::string(url));
  }
  std::string_view host = authority.substr(0, authority.find(':'));
  // The comparison is byte for byte, so a different letter case or a trailing dot is refused.
  if (host != update_host) return AppError::config("refusing download from " + std::string(host));
  return ok_status();
}

}  // namespace ostrel::updater

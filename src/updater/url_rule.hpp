#pragma once
// The rule every update download passes: https, no user information, and the update host
// exactly. It reads the URL text as given: no trimming, no case folding, no parsing.

#include <string_view>

#include "dispatch/result.hpp"

namespace ostrel::updater {

Status check_download_url(std::string_view url, std::string_view update_host);

}  // namespace ostrel::updater

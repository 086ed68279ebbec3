#pragma once
// The maker's update server and signing key: a release is downloaded from this host only and
// installed only when this key signed it.

#include <string_view>

namespace ostrel::updater {

inline constexpr std::string_view UPDATE_HOST = "downloads.brindlecot.com";
inline constexpr std::string_view UPDATE_PUBLIC_KEY =
    "RWS4dR+hLA03la6aPo9eW774/tclYYZdnCK8bVzj6+kDt8SNp3TCC4QW";

}  // namespace ostrel::updater

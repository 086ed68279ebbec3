#pragma once
// The credential store on Linux: the desktop's Secret Service (gnome-keyring, KWallet's bridge)
// through libsecret.

#include <memory>

#include "credentials/secret_store.hpp"

namespace ostrel::platform {

// Items carry the attributes `service` and `username`, as other Secret Service clients name
// such entries, so `secret-tool lookup service ostrel username imap.7` finds ours and we find
// theirs. The session's default service is opened on first use.
std::shared_ptr<credentials::SecretStore> make_secret_service_store();

}  // namespace ostrel::platform

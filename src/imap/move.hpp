#pragma once
// Moving one message: UID MOVE, or when that fails for any reason, UID COPY, UID STORE
// +FLAGS (\Deleted) and UID EXPUNGE of that one UID on the same connection.

#include <cstdint>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/session.hpp"

namespace ostrel::imap {

// Every step of the fallback must succeed; the failing one names itself ("uid_copy: …",
// "uid_store: …", "uid_expunge: …").
boost::asio::awaitable<Status> move_uid(Session& s, std::string folder, std::string dest,
                                        std::uint32_t uid);

}  // namespace ostrel::imap

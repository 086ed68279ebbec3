#pragma once
// Small steps the mailbox operations share.

#include <string>

#include <boost/asio/awaitable.hpp>

#include "dispatch/result.hpp"
#include "imap/session.hpp"

namespace ostrel::imap {

// Sends one command and expects OK; the error is the library's text.
boost::asio::awaitable<LibResult<Unit>> run_ok(Session& s, const std::string& command);

// SELECT with the mailbox commands' error: Imap "select {folder}: …". Answers EXISTS.
boost::asio::awaitable<Result<std::uint32_t>> select_folder(Session& s, const std::string& folder);

}  // namespace ostrel::imap

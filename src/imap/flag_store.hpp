#pragma once
// Flag changes: one UID STORE for a list of UIDs of one folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"
#include "imap/config.hpp"
#include "imap/pool.hpp"
#include "imap/session.hpp"
#include "json/json_read.hpp"

namespace ostrel::imap {

enum class FlagMode { Add, Remove, Replace };

// "add", "remove" or "replace", exactly.
jsonr::Read<FlagMode> read_flag_mode(const nlohmann::json& v);
// "+FLAGS", "-FLAGS", "FLAGS".
std::string_view store_item(FlagMode mode);
// Add, Remove, Replace (the log lines' spelling).
std::string_view mode_name(FlagMode mode);

// "{item} ({flags joined by blanks})".
std::string store_query(FlagMode mode, const std::vector<std::string>& flags);

// SELECT, then UID STORE {uid set} {query}; a refused STORE is an error ("uid_store: …").
boost::asio::awaitable<Status> store_flags(Session& s, std::string folder, std::string uid_set,
                                           std::string query);

// Nothing at all for an empty list; flags are checked before anything is sent.
boost::asio::awaitable<Status> pooled_store_flags(ImapConnectionPool& pool,
                                                  const ImapConfig& config, std::string folder,
                                                  std::vector<std::uint32_t> uids,
                                                  std::vector<std::string> flags, FlagMode mode);

// UID STORE on the folder already selected (the move fallback uses it too).
boost::asio::awaitable<Status> run_store(Session& s, const std::string& uid_set,
                                         const std::string& query);

}  // namespace ostrel::imap

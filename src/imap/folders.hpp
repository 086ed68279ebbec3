#pragma once
// Folder list, status counts, and folder create, rename and delete on one session.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "dispatch/result.hpp"
#include "imap/responses.hpp"
#include "imap/session.hpp"

namespace ostrel::imap {

struct FolderInfo {
  std::string name;
  std::optional<std::string> delimiter;  // none for NIL
  std::vector<std::string> flags;
};

struct FolderStatus {
  std::uint32_t unseen = 0;
  std::uint32_t total = 0;
};

// The standard attributes in their fixed spelling ("\NoSelect", "\NoInferiors", …) matched
// without regard to case; others unchanged.
std::string attribute_text(std::string_view attribute);
FolderInfo folder_info(const ListEntry& entry);

// LIST "" *; a refused LIST is an error ("list: …").
boost::asio::awaitable<Result<std::vector<FolderInfo>>> list_folders(Session& s);

// STATUS folder (UNSEEN MESSAGES); the answer for INBOX matches in any letter case.
boost::asio::awaitable<Result<FolderStatus>> folder_status(Session& s, std::string folder);

boost::asio::awaitable<Status> create_folder(Session& s, std::string name);
// SELECT INBOX first (its outcome unexamined), then RENAME or DELETE.
boost::asio::awaitable<Status> rename_folder(Session& s, std::string from, std::string to);
boost::asio::awaitable<Status> delete_folder(Session& s, std::string path);

nlohmann::ordered_json to_json(const FolderInfo& f);
nlohmann::ordered_json to_json(const std::vector<FolderInfo>& list);
nlohmann::ordered_json to_json(const FolderStatus& s);

}  // namespace ostrel::imap

/*
 * Runs LIST, STATUS, CREATE, RENAME and DELETE on one session and turns the answers into
 * FolderInfo and FolderStatus records and their JSON. Each command quotes its mailbox names with
 * quote_string, and failures are prefixed with the operation and the names involved. list_folders
 * and folder_status consume their untagged answers through the run callback. Names, delimiters and
 * attributes from the server pass through sanitize_utf8 before reaching JSON, and the standard
 * attributes are normalized to a single spelling.
 */
#include "imap/folders.hpp"

#include <array>

#include "imap/ascii.hpp"
#include "imap/client.hpp"
#include "imap/steps.hpp"
#include "json/utf8.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

namespace {

// The spellings attribute_text returns when a server attribute matches one of these without regard
// to case.
constexpr std::array<std::string_view, 11> kStandardAttributes{
    "\\NoInferiors", "\\NoSelect", "\\Marked", "\\Unmarked", "\\All",  "\\Archive",
    "\\Drafts",      "\\Flagged",  "\\Junk",   "\\Sent",     "\\Trash"};

bool is_inbox(std::string_view name) {
  // The INBOX name is case-insensitive in IMAP, unlike other mailbox names.
  return ascii_upper(name) == "INBOX";
}

// The requested mailbox, INBOX in any letter case.
bool same_mailbox(std::string_view answered, std::string_view requested) {
  if (answered == requested) return true;
  return is_inbox(answered) && is_inbox(requested);
}

asio::awaitable<void> select_inbox(Session& s) {
  // Leaves the folder about to change unselected; the outcome does not matter.
  auto ignored = co_await select(s, "INBOX");
  (void)ignored;
}

}  // namespace

std::string attribute_text(std::string_view attribute) {
  for (std::string_view a : kStandardAttributes) {
    // Example: "\noselect" from the server becomes "\NoSelect".
    if (ascii_upper(attribute) == ascii_upper(a)) return std::string(a);
  }
  return sanitize_utf8(attribute);
}

FolderInfo folder_info(const ListEntry& entry) {
  FolderInfo f;
  f.name = sanitize_utf8(entry.name);
  if (entry.delimiter) f.delimiter = sanitize_utf8(*entry.delimiter);
  for (const auto& a : entry.attributes) f.flags.push_back(attribute_text(a));
  return f;
}

asio::awaitable<Result<std::vector<FolderInfo>>> list_folders(Session& s) {
  std::vector<FolderInfo> out;
  std::optional<std::string> unreadable;
  auto done = co_await s.run("LIST \"\" *", [&](Response& r) {
    // Answers other than LIST are left to the queue.
    if (r.name != "LIST") return false;
    if (auto e = read_list(r)) {
      out.push_back(folder_info(*e));
    } else if (!unreadable) {
      unreadable = "unreadable LIST response";
    }
    return true;
  });
  if (!done) co_return AppError::imap("list: " + done.error());
  // An unreadable entry fails the call even when the server completed with OK.
  if (unreadable) co_return AppError::imap("list item: " + *unreadable);
  if (auto ok = expect_ok(*done); !ok) co_return AppError::imap("list: " + ok.error());
  co_return out;
}

asio::awaitable<Result<FolderStatus>> folder_status(Session& s, std::string folder) {
  auto failed = [&](const std::string& text) {
    return AppError::imap("status " + folder + ": " + text);
  };
  auto name = quote_string(folder);
  if (!name) co_return failed(name.error());
  FolderStatus st;
  auto done = co_await s.run("STATUS " + *name + " (UNSEEN MESSAGES)", [&](Response& r) {
    if (r.name != "STATUS") return false;
    auto e = read_status(r);
    // A STATUS for some other mailbox, or one that cannot be read, is left to the queue.
    if (!e || !same_mailbox(e->mailbox, folder)) return false;
    // A count the server leaves out stays 0.
    if (e->messages) st.total = *e->messages;
    if (e->unseen) st.unseen = *e->unseen;
    return true;
  });
  if (!done) co_return failed(done.error());
  if (auto ok = expect_ok(*done); !ok) co_return failed(ok.error());
  co_return st;
}

asio::awaitable<Status> create_folder(Session& s, std::string name) {
  auto failed = [&](const std::string& text) {
    return AppError::imap("create " + name + ": " + text);
  };
  auto quoted = quote_string(name);
  if (!quoted) co_return failed(quoted.error());
  auto ok = co_await run_ok(s, "CREATE " + *quoted);
  if (!ok) co_return failed(ok.error());
  co_return ok_status();
}

asio::awaitable<Status> rename_folder(Session& s, std::string from, std::string to) {
  auto failed = [&](const std::string& text) {
    return AppError::imap("rename " + from + " -> " + to + ": " + text);
  };
  // The INBOX selection happens before the names are quoted, so it takes place even when a name is
  // then refused.
  co_await select_inbox(s);
  auto qfrom = quote_string(from);
  if (!qfrom) co_return failed(qfrom.error());
  auto qto = quote_string(to);
  if (!qto) co_return failed(qto.error());
  auto ok = co_await run_ok(s, "RENAME " + *qfrom + " " + *qto);
  if (!ok) co_return failed(ok.error());
  co_return ok_status();
}

asio::awaitable<Status> delete_folder(Session& s, std::string path) {
  auto failed = [&](const std::string& text) {
    return AppError::imap("delete " + path + ": " + text);
  };
  co_await select_inbox(s);
  auto quoted = quote_string(path);
  if (!quoted) co_return failed(quoted.error());
  auto ok = co_await run_ok(s, "DELETE " + *quoted);
  if (!ok) co_return failed(ok.error());
  co_return ok_status();
}

nlohmann::ordered_json to_json(const FolderInfo& f) {
  nlohmann::ordered_json j;
  j["name"] = f.name;
  // "path" carries the same full name as "name".
  j["path"] = f.name;
  j["delimiter"] =
      f.delimiter ? nlohmann::ordered_json(*f.delimiter) : nlohmann::ordered_json(nullptr);
  j["flags"] = f.flags;
  return j;
}

nlohmann::ordered_json to_json(const std::vector<FolderInfo>& list) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& f : list) out.push_back(to_json(f));
  return out;
}

nlohmann::ordered_json to_json(const FolderStatus& s) {
  nlohmann::ordered_json j;
  j["unseen"] = s.unseen;
  j["total"] = s.total;
  return j;
}

}  // namespace ostrel::imap

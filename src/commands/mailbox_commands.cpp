/*
 * Registers the mailbox commands that run against a pooled IMAP session. Each handler reads its
 * arguments from the call and builds a SessionOp that captures them by value. It hands that op to
 * imap_pool().with_session together with the connection config. The result comes back either as
 * JSON through ordered_outcome or as a bare success or failure through to_outcome. The flag and
 * move commands also write an entry log line before the IMAP work and an outcome line after it.
 */
#include "commands/mailbox_commands.hpp"

#include "imap/config.hpp"
#include "imap/flag_store.hpp"
#include "imap/folders.hpp"
#include "imap/list_fetch.hpp"
#include "imap/move.hpp"
#include "imap/pool.hpp"
#include "log/debug_format.hpp"
#include "log/log.hpp"

namespace ostrel::commands {

namespace asio = boost::asio;
using imap::Session;

namespace {

constexpr const char* kTarget = "ostrel_lib::commands";

// Operations are handed to the cache as named values: g++ 12 mishandles a temporary with a
// destructor inside a co_await expression (it is destroyed twice).

// The page reads these records with their keys in a fixed order.
template <class T>
CommandOutcome ordered_outcome(Result<T> r) {
  // A failed Result becomes a failure carrying only the error's text. A success is converted
  // through imap::to_json and wrapped as nlohmann::json.
  if (!r) return CommandOutcome::failure(r.error().text());
  return CommandOutcome::success(nlohmann::json(imap::to_json(*r)));
}

asio::awaitable<CommandOutcome> fetch_messages(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto folder = args.text("folder");
  auto limit = args.u32("limit");
  // Offset defaults to 0 when the call leaves it out; limit has no default and must be present.
  auto offset = args.optional_u32("offset").value_or(0);
  // The lambda copies folder, limit and offset, so the operation holds its own inputs while the
  // pool runs it.
  imap::SessionOp<std::vector<imap::MessageSummary>> op = [=](Session& s) {
    return imap::fetch_messages(s, folder, limit, offset);
  };
  auto list = co_await imap::imap_pool().with_session(config, std::move(op));
  // Sorting runs only on success and only after the pool returns. The list sent back is therefore
  // newest first, whatever order fetch_messages produced.
  if (list) imap::sort_newest_first(*list);
  co_return ordered_outcome(std::move(list));
}

asio::awaitable<CommandOutcome> fetch_unread(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto folder = args.text("folder");
  auto limit = args.u32("limit");
  imap::SessionOp<std::vector<imap::MessageSummary>> op = [=](Session& s) {
    return imap::fetch_unread(s, folder, limit);
  };
  auto list = co_await imap::imap_pool().with_session(config, std::move(op));
  if (list) imap::sort_newest_first(*list);
  co_return ordered_outcome(std::move(list));
}

asio::awaitable<CommandOutcome> list_folders(CommandCall& call) {
  auto config = imap::imap_config_arg(call.arg());
  imap::SessionOp<std::vector<imap::FolderInfo>> op = [](Session& s) {
    return imap::list_folders(s);
  };
  auto list = co_await imap::imap_pool().with_session(config, std::move(op));
  co_return ordered_outcome(std::move(list));
}

asio::awaitable<CommandOutcome> folder_status(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto folder = args.text("folder");
  imap::SessionOp<imap::FolderStatus> op = [=](Session& s) {
    return imap::folder_status(s, folder);
  };
  auto st = co_await imap::imap_pool().with_session(config, std::move(op));
  co_return ordered_outcome(std::move(st));
}

asio::awaitable<CommandOutcome> create_folder(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto name = args.text("name");
  imap::SessionOp<Unit> op = [=](Session& s) { return imap::create_folder(s, name); };
  // Folder changes answer with no payload: to_outcome turns the Unit result into a bare success or
  // a failure.
  auto done = co_await imap::imap_pool().with_session(config, std::move(op));
  co_return to_outcome(done);
}

asio::awaitable<CommandOutcome> rename_folder(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto from = args.text("from");
  auto to = args.text("to");
  imap::SessionOp<Unit> op = [=](Session& s) { return imap::rename_folder(s, from, to); };
  auto done = co_await imap::imap_pool().with_session(config, std::move(op));
  co_return to_outcome(done);
}

asio::awaitable<CommandOutcome> delete_folder(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto path = args.text("path");
  imap::SessionOp<Unit> op = [=](Session& s) { return imap::delete_folder(s, path); };
  auto done = co_await imap::imap_pool().with_session(config, std::move(op));
  co_return to_outcome(done);
}

// g++ 12 cannot keep a format string literal inside a coroutine frame: the lines are written
// by plain functions.
void log_store_entry(std::string_view command, const imap::ImapConfig& config,
                     const std::string& folder, std::string_view which, const std::string& ids,
                     imap::FlagMode mode, const std::vector<std::string>& flags) {
  // The arrow marks the entry line. Folder and flags go through the quoting log helpers, and the
  // mode is written by name.
  log::info(kTarget, "{} → host={} folder={} {}={} mode={} flags={}", command, config.host,
            log::quoted(folder), which, ids, imap::mode_name(mode), log::quoted_list(flags));
}

void log_outcome(std::string_view command, std::string_view which, const std::string& ids,
                 const Status& done) {
  if (done) {
    log::info(kTarget, "{} ok {}={}", command, which, ids);
  } else {
    // A failure is logged at error level, with the same command and ids as the entry line followed
    // by the error text.
    log::error(kTarget, "{} failed {}={}: {}", command, which, ids, done.error().text());
  }
}

void log_move_entry(const imap::ImapConfig& config, const std::string& folder,
                    const std::string& dest, std::uint32_t uid) {
  log::info(kTarget, "imap_move_uid → host={} from={} to={} uid={}", config.host,
            log::quoted(folder), log::quoted(dest), uid);
}

// imap_set_flags names one "uid", imap_set_flags_bulk a list of "uids".
asio::awaitable<CommandOutcome> store_command(CommandCall& call, bool bulk) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto folder = args.text("folder");
  std::vector<std::uint32_t> uids;
  if (bulk) {
    // The bulk form takes the whole list. The single form wraps its one uid in a vector, so both
    // forms reach pooled_store_flags the same way.
    uids = args.u32_list("uids");
  } else {
    uids.push_back(args.u32("uid"));
  }
  auto flags = args.text_list("flags");
  auto mode = args.get("mode", imap::read_flag_mode);
  std::string_view which = bulk ? "uids" : "uid";
  // ids is the logged form of the uids. For uids 5 and 9 the bulk call logs [5, 9]; the single
  // call for uid 5 logs 5. uids.front() is only reached on the single branch, which pushed exactly
  // one uid.
  std::string ids = bulk ? log::number_list(uids) : std::to_string(uids.front());
  // The entry line is written before the store, so the request is in the log even when the store
  // fails.
  log_store_entry(call.name, config, folder, which, ids, mode, flags);
  Status done =
      co_await imap::pooled_store_flags(imap::imap_pool(), config, folder, uids, flags, mode);
  log_outcome(call.name, which, ids, done);
  co_return to_outcome(done);
}

asio::awaitable<CommandOutcome> move_uid(CommandCall& call) {
  auto args = call.arg();
  auto config = imap::imap_config_arg(args);
  auto folder = args.text("folder");
  auto dest = args.text("destFolder");
  auto uid = args.u32("uid");
  // The move is logged before and after, like the flag commands, with which fixed to "uid".
  log_move_entry(config, folder, dest, uid);
  imap::SessionOp<Unit> op = [=](Session& s) { return imap::move_uid(s, folder, dest, uid); };
  auto done = co_await imap::imap_pool().with_session(config, std::move(op));
  log_outcome(call.name, "uid", std::to_string(uid), done);
  co_return to_outcome(done);
}

}  // namespace

void add_mailbox_commands(CommandTable& table) {
  table.push_back(as_task("imap_fetch_messages", fetch_messages));
  table.push_back(as_task("imap_fetch_unread", fetch_unread));
  table.push_back(as_task("imap_list_folders", list_folders));
  table.push_back(as_task("imap_folder_status", folder_status));
  table.push_back(as_task("imap_create_folder", create_folder));
  table.push_back(as_task("imap_rename_folder", rename_folder));
  table.push_back(as_task("imap_delete_folder", delete_folder));
  // Both flag commands share store_command. Each lambda fixes bulk so that the table entry takes
  // only the call, like the other handlers.
  table.push_back(
      as_task("imap_set_flags", [](CommandCall& call) { return store_command(call, false); }));
  table.push_back(
      as_task("imap_set_flags_bulk", [](CommandCall& call) { return store_command(call, true); }));
  table.push_back(as_task("imap_move_uid", move_uid));
}

}  // namespace ostrel::commands

/*
 * Maps the JSON flag mode to its STORE item and builds one UID STORE command for a set of UIDs.
 * pooled_store_flags validates the flags and composes the UID set and query text before touching
 * the pool. It then hands the pool a SessionOp that selects the folder and runs the STORE on the
 * session the pool lends.
 */
#include "imap/flag_store.hpp"

#include "imap/client.hpp"
#include "imap/list_fetch.hpp"
#include "imap/steps.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

jsonr::Read<FlagMode> read_flag_mode(const nlohmann::json& v) {
  if (!v.is_string()) return fail(jsonr::invalid_type(v, "a string"));
  const auto& s = v.get_ref<const std::string&>();
  if (s == "add") return FlagMode::Add;
  if (s == "remove") return FlagMode::Remove;
  if (s == "replace") return FlagMode::Replace;
  return fail(jsonr::unknown_variant(s, {"add", "remove", "replace"}));
}

// Replace and any value outside the three enumerators fall through to the plain FLAGS item.
std::string_view store_item(FlagMode mode) {
  switch (mode) {
    case FlagMode::Add:
      return "+FLAGS";
    case FlagMode::Remove:
      return "-FLAGS";
    case FlagMode::Replace:
      break;
  }
  return "FLAGS";
}

std::string_view mode_name(FlagMode mode) {
  switch (mode) {
    case FlagMode::Add:
      return "Add";
    case FlagMode::Remove:
      return "Remove";
    case FlagMode::Replace:
      break;
  }
  return "Replace";
}

std::string store_query(FlagMode mode, const std::vector<std::string>& flags) {
  // An empty list gives "()": with FLAGS it clears every flag, with +FLAGS or -FLAGS it changes
  // nothing. Example: Add with {"\Seen"} gives "+FLAGS (\Seen)".
  return std::string(store_item(mode)) + " " + flag_list_text(flags).value_or("()");
}

asio::awaitable<Status> run_store(Session& s, const std::string& uid_set,
                                  const std::string& query) {
  // The FETCH answers with the new flags are of no use here: the next list fetch reads them.
  auto done = co_await s.run("UID STORE " + uid_set + " " + query,
                             [](Response& r) { return r.name == "FETCH"; });
  if (!done) co_return AppError::imap("uid_store: " + done.error());
  if (auto ok = expect_ok(*done); !ok) co_return AppError::imap("uid_store: " + ok.error());
  co_return ok_status();
}

asio::awaitable<Status> store_flags(Session& s, std::string folder, std::string uid_set,
                                    std::string query) {
  if (auto sel = co_await select_folder(s, folder); !sel) co_return sel.error();
  co_return co_await run_store(s, uid_set, query);
}

asio::awaitable<Status> pooled_store_flags(ImapConnectionPool& pool, const ImapConfig& config,
                                           std::string folder, std::vector<std::uint32_t> uids,
                                           std::vector<std::string> flags, FlagMode mode) {
  // An empty UID list returns before flags are validated or a session is taken.
  if (uids.empty()) co_return ok_status();
  if (auto valid = validate_flags(flags); !valid) {
    co_return AppError::imap("uid_store: " + valid.error());
  }
  std::string set = uid_set_text(uids);
  std::string query = store_query(mode, flags);
  // The lambda captures copies, so the op carries its own folder, set and query texts independent
  // of this coroutine's locals.
  SessionOp<Unit> op = [folder, set, query](Session& s) {
    return store_flags(s, folder, set, query);
  };
  co_return co_await pool.with_session(config, std::move(op));
}

}  // namespace ostrel::imap

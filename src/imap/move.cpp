/*
 * Moves one message by UID on a given session. It selects the source folder and tries UID MOVE; on
 * any failure it falls back to copying the message, flagging it as deleted and expunging only that
 * UID.
 */
#include "imap/move.hpp"

#include "imap/client.hpp"
#include "imap/flag_store.hpp"
#include "imap/steps.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

asio::awaitable<Status> move_uid(Session& s, std::string folder, std::string dest,
                                 std::uint32_t uid) {
  if (auto sel = co_await select_folder(s, folder); !sel) co_return sel.error();
  std::string id = std::to_string(uid);
  auto quoted = quote_string(dest);
  if (quoted) {
    auto moved = co_await run_ok(s, "UID MOVE " + id + " " + *quoted);
    if (moved) co_return ok_status();
  }
  // Any failure of MOVE (unknown to the server, refused) leads to the fallback.
  if (!quoted) co_return AppError::imap("uid_copy: " + quoted.error());
  auto copied = co_await run_ok(s, "UID COPY " + id + " " + *quoted);
  if (!copied) co_return AppError::imap("uid_copy: " + copied.error());
  if (auto stored = co_await run_store(s, id, "+FLAGS (\\Deleted)"); !stored) co_return stored;
  auto expunged =
      co_await s.run("UID EXPUNGE " + id, [](Response& r) { return r.name == "EXPUNGE"; });
  if (!expunged) co_return AppError::imap("uid_expunge: " + expunged.error());
  if (auto ok = expect_ok(*expunged); !ok) co_return AppError::imap("uid_expunge: " + ok.error());
  co_return ok_status();
}

}  // namespace ostrel::imap

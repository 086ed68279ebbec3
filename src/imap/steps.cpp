/*
 * Two shared steps: run_ok passes transport errors through and turns a reply other than OK into
 * its refusal text, and select_folder prefixes select's error with the folder and answers the
 * EXISTS count.
 */
#include "imap/steps.hpp"

#include "imap/client.hpp"

namespace ostrel::imap {

namespace asio = boost::asio;

asio::awaitable<LibResult<Unit>> run_ok(Session& s, const std::string& command) {
  auto done = co_await s.run(command);
  if (!done) co_return fail(std::move(done).error());
  co_return expect_ok(*done);
}

asio::awaitable<Result<std::uint32_t>> select_folder(Session& s, const std::string& folder) {
  auto sel = co_await select(s, folder);
  if (!sel) co_return AppError::imap("select " + folder + ": " + sel.error());
  co_return sel->exists;
}

}  // namespace ostrel::imap
